/*
 * Splits and parses large JSON texts. It provides a shared thread pool for codec work and a scan
 * that cuts a top-level array into the byte ranges of its elements without parsing them. It also
 * provides a syntax-only check and a ranged parse. checkText in JsonCodec.cpp splits a large text
 * with splitTopLevelArray and checks the ranges side by side in codecPool(). syntaxError and
 * parseRange put one fixed user text in place of the parser's message.
 */
#include "model/JsonCodec.h"
#include "model/JsonTextScan.h"
#include "model/WorkerPriority.h"

#include <QThread>
#include <algorithm>

namespace kivo::json {

// ---- large arrays ------------------------------------------------------------

QThreadPool& codecPool()
{
    // Built once on the first call and never deleted; its threads expire after 5000 ms idle.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(workerThreadCount());
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *pool;
}

// Returns the half-open ranges [start, end) of the elements, spaces included, or nullopt when the
// text is not one well-formed array. For "[1, {"a":2}]" it gives (1,2) and (3,11); "[]" gives an
// empty list.
std::optional<std::vector<std::pair<qsizetype, qsizetype>>> splitTopLevelArray(
    const QByteArray& bytes)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    qsizetype i = 0;
    while (i < size && isSpace(data[i])) {
        ++i;
    }
    if (i >= size || data[i] != '[') {
        return std::nullopt;
    }
    ++i;
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    std::vector<char> stack; // open brackets below the top-level array
    qsizetype elementStart = i;
    // Whether the current element has had a non-space byte yet; a comma or the closing bracket
    // with none means an empty element.
    bool sawContent = false;
    for (; i < size; ++i) {
        const char c = data[i];
        switch (c) {
        case '"':
            // Jumps to the position closingQuote gives, so brackets and commas inside a string are
            // never counted.
            i = closingQuote(data, i + 1, size);
            sawContent = true;
            break;
        case '{':
        case '[':
            stack.push_back(c);
            sawContent = true;
            break;
        case '}':
        case ']':
            if (stack.empty()) {
                if (c != ']') {
                    return std::nullopt;
                }
                // The last element ends at the top-level closing bracket; an empty one is allowed
                // only as "[]", with no element before it.
                if (sawContent) {
                    ranges.emplace_back(elementStart, i);
                } else if (!ranges.empty()) {
                    return std::nullopt; // "[1,]"
                }
                for (++i; i < size; ++i) {
                    if (!isSpace(data[i])) {
                        return std::nullopt; // trailing garbage
                    }
                }
                return ranges;
            }
            // A closer must match the opener on top of the stack: '}' only after '{', ']' only
            // after '['.
            if ((c == '}') != (stack.back() == '{')) {
                return std::nullopt;
            }
            stack.pop_back();
            break;
        case ',':
            if (stack.empty()) {
                if (!sawContent) {
                    return std::nullopt;
                }
                ranges.emplace_back(elementStart, i);
                elementStart = i + 1;
                sawContent = false;
            }
            break;
        default:
            if (!isSpace(c)) {
                sawContent = true;
            }
        }
    }
    return std::nullopt; // unterminated
}

namespace {

// Reads a text's syntax and nothing else; keeps the parser's error.
struct SyntaxOnly {
    std::optional<std::string> error;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e)
    {
        error = e.what();
        return false;
    }
};

// The parser's own message ("[json.exception.parse_error.101] …") is no text
// for a user.
JsonCodingError invalidJson(const QString& path, const char*)
{
    return JsonCodingError(
        JsonCodingError::Kind::Decoding, path, QStringLiteral("The data isn't valid JSON."));
}

} // namespace

std::optional<JsonCodingError> syntaxError(const QByteArray& bytes)
{
    SyntaxOnly reader;
    // Builds no document. The callbacks only let parsing go on, and reader.error is set only when
    // parsing stopped on bad syntax.
    Json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &reader);
    return reader.error ? std::optional(invalidJson(QString(), reader.error->c_str()))
                        : std::nullopt;
}

// Parses bytes [begin, end), such as one range from splitTopLevelArray. Any parser exception
// becomes a decoding error carrying path as its key path.
Json parseRange(const QByteArray& bytes, qsizetype begin, qsizetype end, const QString& path)
{
    try {
        return Json::parse(bytes.constData() + begin, bytes.constData() + end);
    } catch (const nlohmann::json::exception& e) {
        throw invalidJson(path, e.what());
    }
}

} // namespace kivo::json
