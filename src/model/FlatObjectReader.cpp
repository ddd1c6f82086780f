/*
 * Reads one JSON object in a single pass, keeping the members whose keys are in the reader's list
 * and checking that every other member is well formed and flat. Each kept value is a view into the
 * record text, or into m_decoded for a string with escapes, so a view lasts only while the text
 * lives and until the next read(). Alongside success, read() works out whether the text is byte
 * for byte what the writer emits: no whitespace, known keys in list order, no nulls and only the
 * writer's escapes. The typed member readers then convert the values and may clear that flag
 * further.
 */
#include "model/FlatObjectReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kivo::json {

namespace {

bool isSpace(char c)
{
    // The four whitespace bytes JSON allows between tokens.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes a string holds as they are: printable ASCII other than the quote and
// the backslash.
constexpr std::array<bool, 256> plainBytes = [] {
    std::array<bool, 256> plain {};
    // Bytes below 0x20 stay false, because JSON forbids raw control characters; readString refuses
    // them once the fast scan stops on one.
    for (int c = 0x20; c < 0x80; ++c) {
        plain[size_t(c)] = c != '"' && c != '\\';
    }
    return plain;
}();

// The length of the well-formed UTF-8 sequence at `p` (its first byte 0x80 or
// above); 0 when it is not one. The parser refuses the same sequences.
int utf8SequenceLength(const char* p, const char* end)
{
    const auto byte = [&](int i) { return static_cast<unsigned char>(p[i]); };
    const auto within = [&](int i, unsigned lo, unsigned hi) {
        // Each continuation byte must lie before `end`, so a sequence cut off at the end of the
        // record gives 0.
        return p + i < end && byte(i) >= lo && byte(i) <= hi;
    };
    // Only well-formed, shortest sequences count. C0, C1 and F5 to FF never start one. After E0 or
    // F0 the next byte must not encode a shorter code point. ED excludes the surrogates D800 to
    // DFFF, and F4 stops at U+10FFFF. For example, ED A0 80 would be U+D800, so it gives 0.
    const unsigned c = byte(0);
    if (c >= 0xC2 && c <= 0xDF) {
        return within(1, 0x80, 0xBF) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = c == 0xED ? 0x9F : 0xBF;
        return within(1, lo, hi) && within(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
        return within(1, lo, hi) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// The four hex digits after "\u"; -1 when they are not.
int hexCodeUnit(const char*& p, const char* end)
{
    // Advances `p` past each digit it reads: "00e9" gives 233 with `p` four bytes on. On failure
    // `p` is left partly advanced, and every caller then fails the string.
    if (end - p < 4) {
        return -1;
    }
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *p++;
        int digit = -1;
        if (isDigit(c)) {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

void appendUtf8(std::string& out, char32_t cp)
{
    // Takes a code point no higher than U+10FFFF, as readString builds them, and writes 1 to 4
    // bytes: 0xE9 gives C3 A9.
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

bool isLowerHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

bool readLiteral(const char*& p, const char* end, std::string_view literal)
{
    // Advances `p` only on a full match, so "nul" cut off at the end of the record matches
    // nothing.
    if (size_t(end - p) < literal.size() || std::memcmp(p, literal.data(), literal.size()) != 0) {
        return false;
    }
    p += literal.size();
    return true;
}

} // namespace

// Only the first maximumKeys keys are kept. Keys past them are never found by keyIndex and are
// read as unknown keys.
FlatObjectReader::FlatObjectReader(std::span<const std::string_view> keys)
    : m_keys(keys.first(std::min(keys.size(), maximumKeys)))
{
}

void FlatObjectReader::skipSpaces(const char*& p, const char* end)
{
    const char* const from = p;
    while (p < end && isSpace(*p)) {
        ++p;
    }
    // The writer puts no whitespace anywhere, so any run of it, even one byte, clears the form.
    if (p != from) {
        m_encoderForm = false;
    }
}

int FlatObjectReader::keyIndex(std::string_view key) const
{
    // A linear search over at most maximumKeys keys; with a key listed twice, the first place
    // wins.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key) {
            return int(i);
        }
    }
    return -1;
}

bool FlatObjectReader::read(std::string_view text)
{
    // Only the slots of known keys are reset. A slot left over from the previous record would
    // otherwise count as a duplicate, or be returned as this record's value.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        m_values[i].kind = Value::Kind::Absent;
    }
    // Earlier views into m_decoded are overwritten from here on, so a record's values must be
    // taken before the next read.
    m_decoded.clear();
    // The record's length bounds the decoded text of all its strings, and readString reserves that
    // once.
    m_recordSize = text.size();
    m_encoderForm = true;
    int previousIndex = -1;
    const char* p = text.data();
    const char* const end = p + text.size();
    skipSpaces(p, end);
    if (p == end || *p != '{') {
        return false;
    }
    ++p;
    skipSpaces(p, end);
    // "{}" is a record with every member absent.
    if (p < end && *p == '}') {
        ++p;
    } else {
        while (true) {
            // Keys must be strings. Anything else fails, including a trailing comma before '}'.
            if (p == end || *p != '"') {
                return false;
            }
            ++p;
            std::string_view key;
            bool ascii = true;
            if (!readString(p, end, key, ascii)) {
                return false;
            }
            // An escaped key might spell one that is read.
            if (key.data() < text.data() || key.data() >= end) {
                return false;
            }
            skipSpaces(p, end);
            if (p == end || *p != ':') {
                return false;
            }
            ++p;
            skipSpaces(p, end);
            const int index = keyIndex(key);
            // Which of two equal keys wins is the parser's to say.
            if (index >= 0 && m_values[size_t(index)].kind != Value::Kind::Absent) {
                return false;
            }
            // The encoder writes the keys it knows in their order, no others.
            if (index <= previousIndex) {
                m_encoderForm = false;
            }
            // With keys [id, title, added], the members id then added stay in form (0 then 2),
            // since absent keys are allowed. Title then id, or any unknown key at -1, clears it.
            previousIndex = std::max(previousIndex, index);
            Value ignored;
            // An unknown key's value is parsed into a throwaway, so it is checked but never
            // stored.
            Value& value = index >= 0 ? m_values[size_t(index)] : ignored;
            if (p == end) {
                return false;
            }
            if (*p == '"') {
                ++p;
                if (!readString(p, end, value.text, value.ascii)) {
                    return false;
                }
                value.kind = Value::Kind::String;
            } else if (*p == '-' || isDigit(*p)) {
                const char* const number = p;
                if (!readNumber(p, end, value.number)) {
                    return false;
                }
                // The number's text is kept so the typed readers can compare it with how the
                // writer would spell the value.
                value.text = std::string_view(number, size_t(p - number));
                value.kind = Value::Kind::Number;
            } else if (readLiteral(p, end, "null")) {
                value.kind = Value::Kind::Null;
                // A null reads like an absent member, but the encoder's form holds no nulls.
                m_encoderForm = false;
            } else if (readLiteral(p, end, "true")) {
                value.kind = Value::Kind::Boolean;
                value.boolean = true;
            } else if (readLiteral(p, end, "false")) {
                value.kind = Value::Kind::Boolean;
                value.boolean = false;
            } else if (*p == '[' && index >= 0) {
                ++p;
                const char* const list = p;
                if (!readStringList(p, end, value.count)) {
                    return false;
                }
                // The view runs from after '[' to before ']', spaces included, for
                // requiredUuidList() to walk.
                value.text = std::string_view(list, size_t(p - 1 - list));
                value.kind = Value::Kind::StringList;
            } else {
                return false;
            }
            skipSpaces(p, end);
            if (p < end && *p == ',') {
                ++p;
                skipSpaces(p, end);
                continue;
            }
            if (p < end && *p == '}') {
                ++p;
                break;
            }
            // Anything else after a value, such as a missing comma, fails the record.
            return false;
        }
    }
    skipSpaces(p, end);
    // Trailing whitespace is allowed but clears the form; any other trailing byte fails.
    return p == end;
}

bool FlatObjectReader::readString(
    const char*& p, const char* end, std::string_view& text, bool& ascii)
{
    // On success, `text` views the string between the quotes and `p` sits after the closing quote.
    // `ascii` turns false once any code point is 0x80 or above.
    const char* const start = p;
    ascii = true;
    while (true) {
        // Fast path: while no escape is met, the result is a view into the record itself, with no
        // copy.
        while (p < end && plainBytes[static_cast<unsigned char>(*p)]) {
            ++p;
        }
        if (p == end) {
            return false;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            text = std::string_view(start, size_t(p - start));
            ++p;
            return true;
        }
        if (c == '\\') {
            break;
        }
        // Raw control bytes are not allowed inside a JSON string.
        if (c < 0x20) {
            return false;
        }
        // Malformed UTF-8 fails the string rather than being copied or replaced.
        const int length = utf8SequenceLength(p, end);
        if (length == 0) {
            return false;
        }
        ascii = false;
        p += length;
    }
    // Escapes: the text is decoded into m_decoded, never longer than the
    // record, so reserving that once keeps earlier views valid.
    if (m_decoded.empty()) {
        m_decoded.reserve(m_recordSize);
    }
    const size_t from = m_decoded.size();
    // The bytes scanned before the first backslash are copied first. The result is the span from
    // `from` on, which leaves earlier strings' decoded text in place.
    m_decoded.append(start, p);
    while (true) {
        if (p == end) {
            return false;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            text = std::string_view(m_decoded.data() + from, m_decoded.size() - from);
            ++p;
            return true;
        }
        if (c == '\\') {
            ++p;
            if (p == end) {
                return false;
            }
            switch (*p++) {
            case '"':
                m_decoded.push_back('"');
                break;
            case '\\':
                m_decoded.push_back('\\');
                break;
            case '/':
                m_decoded.push_back('/');
                // The writer leaves '/' unescaped, so "\/" is read but clears the form.
                m_encoderForm = false;
                break;
            case 'b':
                m_decoded.push_back('\b');
                break;
            case 'f':
                m_decoded.push_back('\f');
                break;
            case 'n':
                m_decoded.push_back('\n');
                break;
            case 'r':
                m_decoded.push_back('\r');
                break;
            case 't':
                m_decoded.push_back('\t');
                break;
            case 'u': {
                // The writer spells only control characters this way, in
                // lower-case hex, and those with a short escape short.
                m_encoderForm = m_encoderForm && end - p >= 4 && isLowerHex(p[0])
                    && isLowerHex(p[1]) && isLowerHex(p[2]) && isLowerHex(p[3]);
                const int unit = hexCodeUnit(p, end);
                if (unit >= 0x20 || unit == '\b' || unit == '\f' || unit == '\n' || unit == '\r'
                    || unit == '\t') {
                    m_encoderForm = false;
                }
                // A low surrogate may only follow a high one, and a hex error gives -1; either
                // fails the string.
                if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) {
                    return false;
                }
                char32_t cp = char32_t(unit);
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (end - p < 2 || p[0] != '\\' || p[1] != 'u') {
                        return false;
                    }
                    p += 2;
                    const int low = hexCodeUnit(p, end);
                    if (low < 0xDC00 || low > 0xDFFF) {
                        return false;
                    }
                    cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                }
                if (cp >= 0x80) {
                    ascii = false;
                }
                appendUtf8(m_decoded, cp);
                break;
            }
            default:
                // Any other escaped character is not JSON.
                return false;
            }
            continue;
        }
        // Once copying has begun, plain bytes are appended one at a time, and control bytes still
        // fail.
        if (c < 0x20) {
            return false;
        }
        if (c < 0x80) {
            m_decoded.push_back(char(c));
            ++p;
            continue;
        }
        const int length = utf8SequenceLength(p, end);
        if (length == 0) {
            return false;
        }
        ascii = false;
        m_decoded.append(p, size_t(length));
        p += length;
    }
}

bool FlatObjectReader::readStringList(const char*& p, const char* end, qsizetype& count)
{
    // `p` enters after '[' and on success sits after ']', with `count` holding the number of
    // strings.
    count = 0;
    skipSpaces(p, end);
    // "[]" is an empty list.
    if (p < end && *p == ']') {
        ++p;
        return true;
    }
    while (true) {
        if (p == end || *p != '"') {
            return false;
        }
        ++p;
        std::string_view text;
        bool ascii = true;
        // One with escapes is decoded elsewhere: its readers would have to
        // find it again.
        const char* const from = p;
        if (!readString(p, end, text, ascii) || text.data() != from) {
            return false;
        }
        ++count;
        skipSpaces(p, end);
        if (p < end && *p == ',') {
            ++p;
            skipSpaces(p, end);
            continue;
        }
        if (p < end && *p == ']') {
            ++p;
            return true;
        }
        // Anything but a comma or ']' after a string, including a nested array, fails.
        return false;
    }
}

bool FlatObjectReader::readNumber(const char*& p, const char* end, Json& number)
{
    // Called with `p` on a '-' or a digit. It follows the JSON number grammar and leaves `p` after
    // the number.
    const char* const start = p;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    const auto digits = [&] {
        const char* const from = p;
        while (p < end && isDigit(*p)) {
            ++p;
        }
        return p > from;
    };
    // A leading 0 takes no more digits. In "07" the number ends after the 0, and the '7' then
    // fails the object reader's check for ',' or '}'.
    if (p < end && *p == '0') {
        ++p;
    } else if (!digits()) {
        return false;
    }
    bool integer = true;
    // A '.' or an exponent needs a digit after it, so "1." and "1e" fail; either one makes the
    // number a double.
    if (p < end && *p == '.') {
        ++p;
        if (!digits()) {
            return false;
        }
        integer = false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) {
            ++p;
        }
        if (!digits()) {
            return false;
        }
        integer = false;
    }
    // As the parser: an integer that fits 64 bits keeps its sign's type; any
    // other number is a double.
    if (integer) {
        if (negative) {
            std::int64_t value = 0;
            const auto result = std::from_chars(start, p, value);
            if (result.ec == std::errc() && result.ptr == p) {
                number = value;
                return true;
            }
        } else {
            std::uint64_t value = 0;
            const auto result = std::from_chars(start, p, value);
            if (result.ec == std::errc() && result.ptr == p) {
                number = value;
                return true;
            }
        }
    }
    // An integer too large for its type, such as "18446744073709551616" (2^64) read as unsigned,
    // makes from_chars report out of range, and the text is read as a double instead.
    double value = 0;
    const auto result = std::from_chars(start, p, value);
    // A double out of range, such as "1e400", fails: from_chars reports it, and any non-finite
    // value is refused too.
    if (result.ec != std::errc() || result.ptr != p || !std::isfinite(value)) {
        return false;
    }
    number = value;
    return true;
}

} // namespace kivo::json
