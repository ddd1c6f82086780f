// The typed members of an object the reader has read: each value as the
// store's records hold it, noting any that is not in the writer's form.

#include "model/FlatObjectReader.h"

#include <charconv>
#include <cmath>

namespace kivo::json {

namespace {

// Whether `text` is the JSON writer's text of `value`.
bool writtenAs(std::string_view text, qint64 value)
{
    // Twenty-four bytes hold the longest 64-bit integer, "-9223372036854775808" at 20 characters,
    // so to_chars cannot run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string_view(buffer, size_t(result.ptr - buffer)) == text;
}

bool writtenAs(std::string_view text, double value)
{
    char buffer[64];
    // Formats the double as nlohmann's serializer does, so text the library wrote compares equal
    // byte for byte.
    const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string_view(buffer, size_t(end - buffer)) == text;
}

// Whether `text`, which decodes to `size` bytes, is the standard padded
// Base64 the writer makes of them: the exact length, and the bits of the last
// character that stand for no byte zero (a decoder ignores them).
bool isWrittenBase64(std::string_view text, qsizetype size)
{
    // Padded Base64 takes 4 characters for each started group of 3 bytes: 4 bytes give (4 + 2) / 3
    // * 4 = 8 characters.
    if (qsizetype(text.size()) != (size + 2) / 3 * 4) {
        return false;
    }
    const qsizetype rest = size % 3;
    // With a full last group there is no padding and no spare bits to check.
    if (rest == 0) {
        return true;
    }
    const std::string_view padding = rest == 1 ? "==" : "=";
    // One leftover byte takes "==" and two take "=". The character just before the padding must
    // carry data.
    if (!text.ends_with(padding) || text[text.size() - padding.size() - 1] == '=') {
        return false;
    }
    const char last = text[text.size() - padding.size() - 1];
    // The last data character's value in the standard alphabet: A–Z, a–z, 0–9, then '+'. Every
    // other character counts as 63.
    int value = 0;
    if (last >= 'A' && last <= 'Z') {
        value = last - 'A';
    } else if (last >= 'a' && last <= 'z') {
        value = last - 'a' + 26;
    } else if (last >= '0' && last <= '9') {
        value = last - '0' + 52;
    } else {
        value = last == '+' ? 62 : 63;
    }
    // One leftover byte fills 8 of the last two characters' 12 bits, leaving the low 4 unused; two
    // bytes fill 16 of 18, leaving 2. Byte 0xFF is written "/w==", where 'w' is 48 with its low 4
    // bits zero; "/x==" decodes the same, but 'x' is 49.
    return (value & (rest == 1 ? 0x0F : 0x03)) == 0;
}

} // namespace

const FlatObjectReader::Value* FlatObjectReader::member(const char* key) const
{
    // A key not in the reader's list throws Unsure rather than reading as absent. A null member
    // counts as absent.
    const int index = keyIndex(key);
    if (index < 0) {
        throw Unsure {};
    }
    const Value& value = m_values[size_t(index)];
    return value.kind == Value::Kind::Absent || value.kind == Value::Kind::Null ? nullptr : &value;
}

const FlatObjectReader::Value& FlatObjectReader::stringMember(const char* key) const
{
    const Value* value = member(key);
    if (!value || value->kind != Value::Kind::String) {
        throw Unsure {};
    }
    return *value;
}

bool FlatObjectReader::contains(const char* key) const
{
    // Unlike member(), this gives false for a key the reader was not built with instead of
    // throwing.
    const int index = keyIndex(key);
    return index >= 0 && m_values[size_t(index)].kind != Value::Kind::Absent
        && m_values[size_t(index)].kind != Value::Kind::Null;
}

std::optional<std::string_view> FlatObjectReader::stringBytes(const char* key) const
{
    // Still throws for an unknown key, through member(), but gives nullopt for a member that is
    // missing, null or not a string.
    const Value* value = member(key);
    if (!value || value->kind != Value::Kind::String) {
        return std::nullopt;
    }
    return value->text;
}

QString FlatObjectReader::requiredString(const char* key) const
{
    return fromUtf8(stringMember(key).text);
}

std::optional<QString> FlatObjectReader::optionalString(const char* key) const
{
    // A present member that is not a string throws through requiredString().
    return member(key) ? std::optional(requiredString(key)) : std::nullopt;
}

double FlatObjectReader::requiredDouble(const char* key) const
{
    const Value* value = member(key);
    if (!value || value->kind != Value::Kind::Number) {
        throw Unsure {};
    }
    // get<double>() also accepts a number read as an integer, so integer text is taken and only
    // noted as not the writer's.
    const double number = value->number.get<double>();
    // An integer's text ("180") is written as a double's ("180.0").
    if (!value->number.is_number_float() || !writtenAs(value->text, number)) {
        m_encoderForm = false;
    }
    return number;
}

std::optional<qint64> FlatObjectReader::optionalInt(const char* key) const
{
    const Value* value = member(key);
    if (!value) {
        return std::nullopt;
    }
    const std::optional<qint64> integer
        = value->kind == Value::Kind::Number ? integerValue(value->number) : std::nullopt;
    // A non-number, or a number for which integerValue() gives no integer, throws Unsure.
    if (!integer) {
        throw Unsure {};
    }
    // Text that reads as the same integer but is spelled differently, such as "-0" for 0, clears
    // the form.
    if (!writtenAs(value->text, *integer)) {
        m_encoderForm = false;
    }
    return integer;
}

QUuid FlatObjectReader::requiredUuid(const char* key) const
{
    const Value& value = stringMember(key);
    // Only ASCII text is tried: `ascii` is false once any byte, or any escaped code point, is 0x80
    // or above.
    const std::optional<QUuid> id = value.ascii
        ? parseUuid(QLatin1StringView(value.text.data(), qsizetype(value.text.size())))
        : std::nullopt;
    if (!id) {
        throw Unsure {};
    }
    // Any byte at or above 'a' breaks the form, so only text with no lower-case letters stays in
    // the writer's form.
    if (std::any_of(value.text.begin(), value.text.end(), [](char c) { return c >= 'a'; })) {
        m_encoderForm = false; // written in upper case
    }
    return *id;
}

bool FlatObjectReader::requiredBool(const char* key) const
{
    const Value* value = member(key);
    if (!value || value->kind != Value::Kind::Boolean) {
        throw Unsure {};
    }
    return value->boolean;
}

std::optional<float> FlatObjectReader::optionalFloat(const char* key) const
{
    if (!member(key)) {
        return std::nullopt;
    }
    // requiredDouble() checks the text's form and throws for a non-number; a nullopt from
    // floatFromJsonDouble() then throws too.
    const std::optional<float> number = floatFromJsonDouble(requiredDouble(key));
    if (!number) {
        throw Unsure {};
    }
    return number;
}

std::optional<QUuid> FlatObjectReader::optionalUuid(const char* key) const
{
    return member(key) ? std::optional(requiredUuid(key)) : std::nullopt;
}

QList<QUuid> FlatObjectReader::requiredUuidList(const char* key) const
{
    const Value* value = member(key);
    if (!value || value->kind != Value::Kind::StringList) {
        throw Unsure {};
    }
    QList<QUuid> ids;
    ids.reserve(value->count);
    // Quoted strings without escapes, commas and spaces between them.
    const char* p = value->text.data();
    const char* const end = p + value->text.size();
    // readStringList() found exactly `count` quoted strings without escapes in this text, so each
    // search finds an opening and a closing quote.
    for (qsizetype i = 0; i < value->count; ++i) {
        const char* const open = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
        const char* const close
            = static_cast<const char*>(std::memchr(open + 1, '"', size_t(end - open - 1)));
        // Any byte above 0x7F fails the parse as Latin-1 as it does as UTF-8.
        const std::optional<QUuid> id
            = parseUuid(QLatin1StringView(open + 1, qsizetype(close - open - 1)));
        if (!id) {
            throw Unsure {};
        }
        ids.push_back(*id);
        // Resumes past the closing quote; the next memchr skips the comma and spaces.
        p = close + 1;
    }
    return ids;
}

std::optional<QList<QUuid>> FlatObjectReader::optionalUuidList(const char* key) const
{
    return member(key) ? std::optional(requiredUuidList(key)) : std::nullopt;
}

std::optional<Date> FlatObjectReader::optionalDate(const char* key) const
{
    // A date is read as its number through requiredDouble(), so the same checks of text and form
    // apply.
    return member(key) ? std::optional(Date { requiredDouble(key) }) : std::nullopt;
}

std::optional<QByteArray> FlatObjectReader::optionalBytes(const char* key) const
{
    if (!member(key)) {
        return std::nullopt;
    }
    // ASCII text is its own Latin-1.
    const Value& value = stringMember(key);
    std::optional<QByteArray> bytes = value.ascii
        ? bytesFromBase64(QByteArray::fromRawData(value.text.data(), qsizetype(value.text.size())))
        : std::nullopt;
    if (!bytes) {
        throw Unsure {};
    }
    // The length and the unused bits are checked on the text itself, because a decoder can accept
    // forms the writer never makes.
    if (!isWrittenBase64(value.text, bytes->size())) {
        m_encoderForm = false;
    }
    return bytes;
}

QUrl FlatObjectReader::requiredUrl(const char*) const
{
    // No URL is read here: every call throws Unsure, whatever the member holds.
    throw Unsure {};
}

} // namespace kivo::json
