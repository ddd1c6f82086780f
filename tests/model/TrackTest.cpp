/*
 * Checks Track as the library stores it: validation when making one, which JSON keys are written
 * and in what order, lossless round trips, rare texts that copies share until changed, and the
 * sharing of decoded name texts through sharedtexts. The longest test feeds the same texts to the
 * direct text reader fromJsonText and to the JSON parser followed by fromJson, and requires the
 * same track or the same error from both. sampleTrack and minimalTrack give fixed starting points
 * that each case changes one key at a time. A last test covers AudioImportSupport's extension
 * check.
 */
#include "model/Track.h"
#include "DatabaseTestSupport.h"
#include "model/AudioImportSupport.h"
#include "model/SharedTexts.h"
#include "model/StoreFile.h"

#include <QHash>
#include <gtest/gtest.h>
#include <limits>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

Track sampleTrack(std::optional<QByteArray> bookmark = std::nullopt)
{
    return Track::make(QUuid::fromString(u"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"_s),
        QUrl::fromLocalFile(u"/music/My Song.mp3"_s), u"My Song.mp3"_s, u"My Song"_s, 215.5,
        Date { 700000000.25 }, bookmark);
}

// Keys come in the object's own order, which the tests compare with the encoder's fixed key order.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}

// Only the keys a decode requires, with a lower-case id, so each test adds or breaks one key at a
// time.
const Json minimalTrack = Json::parse(R"({"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",)"
                                      R"("fileURL":"file:///music/a.mp3","filename":"a.mp3",)"
                                      R"("title":"A","duration":12.5})");

} // namespace

TEST(Track, SlashInFilenameIsRefusedWithItsMessage)
{
    const auto error = test::errorOf<TrackError>([] {
        Track::make(QUuid::createUuid(), QUrl::fromLocalFile(u"/x"_s), u"Live/Encore.mp3"_s, u"t"_s,
            1, Date::now());
    });
    ASSERT_TRUE(error);
    // Only '/' is refused; the error's case, its full text and what() all agree.
    EXPECT_EQ(error->errorCase(), TrackError::Case::InvalidFilename);
    EXPECT_EQ(error->errorDescription(),
        u"The filename 'Live/Encore.mp3' is invalid. Filenames cannot contain a forward slash ('/')."_s);
    EXPECT_STREQ(error->what(), error->errorDescription().toUtf8().constData());
    // Backslash and colon are accepted in a filename.
    EXPECT_NO_THROW((void)Track::make(QUuid::createUuid(), QUrl::fromLocalFile(u"/x"_s),
        u"back\\slash:colon.mp3"_s, u"t"_s, 1, Date::now()));
}

TEST(Track, NewTrackEncodesExactlyItsKeysInOrder)
{
    const Track track = sampleTrack();
    EXPECT_EQ(track.rating, 0);
    // A new track writes only its required keys plus rating and dateAdded; unset optionals are
    // left out.
    EXPECT_EQ(keysOf(track.toJson()),
        (std::vector<std::string> {
            "id", "fileURL", "filename", "title", "duration", "rating", "dateAdded" }));
    // The id is written in upper case, and the space in the path is percent-encoded in the URL.
    EXPECT_EQ(track.toJson()["id"], "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    EXPECT_EQ(track.toJson()["fileURL"], "file:///music/My%20Song.mp3");

    Track full = sampleTrack(QByteArray("\x01\x02\xff", 3));
    full.artist = u"Artist"_s;
    full.year = 1999;
    full.setLyrics(u"la"_s);
    full.bitrate = 320;
    // Optional keys go in fixed places between the required ones, not after them.
    EXPECT_EQ(keysOf(full.toJson()),
        (std::vector<std::string> { "id", "fileURL", "filename", "title", "duration",
            "securityScopedBookmark", "artist", "year", "lyrics", "rating", "bitrate",
            "dateAdded" }));
    EXPECT_EQ(full.toJson()["securityScopedBookmark"], "AQL/");
}

TEST(Track, EveryFieldRoundTripsAndCountsForEquality)
{
    Track t = sampleTrack(QByteArray("bookmark"));
    t.artist = u"Bj\u00f6rk"_s;
    t.album = u"Album"_s;
    t.genre = u"Genre"_s;
    t.year = -5;
    t.trackNumber = 3;
    t.discNumber = 1;
    t.setComposer(u"C"_s);
    t.setAlbumArtist(u"AA"_s);
    t.setComments(u"line\nbreak \"quoted\""_s);
    t.bpm = 128;
    t.setLyrics(u"\U0001F3B5"_s);
    t.rating = 5;
    t.bitrate = 1411;
    t.sampleRate = 44100;
    t.duration = 0.1 + 0.2; // needs all 17 digits
    // Goes through dump and parse, so the text form is round-tripped too, not just the Json value.
    const Track back = Track::fromJson(Json::parse(t.toJson().dump()));
    EXPECT_EQ(back, t);
    EXPECT_EQ(qHash(back), qHash(t));

    Track other = t;
    other.setComments(u"different"_s);
    EXPECT_NE(t, other);
    // A change in one rare text changes both equality and the hash.
    EXPECT_NE(qHash(t), qHash(other));
    other.setComments(std::nullopt); // absent differs from present but empty
    t.setComments(QString());
    EXPECT_NE(t, other);

    // Present but empty (or zero) stays present through the store.
    t.securityScopedBookmark = QByteArray();
    t.bpm = 0;
    const Json emptyJson = t.toJson();
    EXPECT_EQ(emptyJson["comments"], "");
    EXPECT_EQ(emptyJson["securityScopedBookmark"], "");
    const Track empty = Track::fromJson(Json::parse(emptyJson.dump()));
    EXPECT_EQ(empty.comments(), QString());
    EXPECT_EQ(empty.securityScopedBookmark, QByteArray());
    // A bpm of zero stays present as zero, so the decoded track still equals `t`.
    EXPECT_EQ(empty.bpm, 0);
    EXPECT_EQ(empty, t);
}

TEST(Track, RareTextsBelongToEachCopy)
{
    // Copies share the rare texts until one changes them: a change to one
    // copy never shows in another list's copy of the song.
    Track original = sampleTrack(QByteArray("bookmark"));
    original.setComposer(u"Bo"_s);
    Track copy = original;
    // Setting on the copy leaves the original's texts unchanged, including lyrics that only the
    // copy gained.
    copy.setComposer(u"Ana"_s);
    copy.setLyrics(u"la"_s);
    EXPECT_EQ(original.composer(), u"Bo"_s);
    EXPECT_EQ(original.lyrics(), std::nullopt);
    EXPECT_EQ(copy.composer(), u"Ana"_s);

    // Clearing the last one leaves a song equal to one that never had any.
    copy.setComposer(std::nullopt);
    copy.setLyrics(std::nullopt);
    const Track plain = sampleTrack(QByteArray("bookmark"));
    // Once every rare text is cleared, the copy equals, hashes and encodes like a track that never
    // had one.
    EXPECT_EQ(copy, plain);
    EXPECT_EQ(qHash(copy), qHash(plain));
    EXPECT_EQ(copy.toJson(), plain.toJson());
}

TEST(Track, MinimalObjectDecodesWithDefaults)
{
    const Date before = Date::now();
    const Track t = Track::fromJson(minimalTrack);
    EXPECT_EQ(t.rating, 0);
    ASSERT_TRUE(t.dateAdded);
    // dateAdded is absent in minimalTrack, so it decodes as the current time, no earlier than
    // `before`.
    EXPECT_GE(*t.dateAdded, before);

    Json odd = minimalTrack;
    odd["rating"] = nullptr;
    odd["artist"] = nullptr;
    odd["unknownKey"] = "ignored";
    odd["year"] = 1999.0; // an integral float is still an integer
    odd["filename"] = "a/b.mp3"; // the stored file name is taken as is
    const Track fromOdd = Track::fromJson(odd);
    // A null rating falls back to the default 0; a null artist counts as absent and is not written
    // back.
    EXPECT_EQ(fromOdd.rating, 0);
    EXPECT_FALSE(fromOdd.artist);
    EXPECT_FALSE(fromOdd.toJson().contains("artist"));
    EXPECT_EQ(fromOdd.year, 1999);
    EXPECT_EQ(fromOdd.filename, u"a/b.mp3"_s);
}

TEST(Track, DecodingFailuresNameTheKey)
{
    // A null Json value here means "remove the key" rather than "set it to null".
    const std::pair<const char*, Json> bad[] = {
        { "title", Json() }, // erased
        { "duration", "x" },
        { "rating", 2.5 },
        { "id", "not-a-uuid" },
        { "securityScopedBookmark", "!!" },
        { "fileURL", "relative/a.mp3" },
        { "fileURL", 5 },
    };
    for (const auto& [key, value] : bad) {
        Json object = minimalTrack;
        if (value.is_null()) {
            object.erase(key);
        } else {
            object[key] = value;
        }
        const auto error = test::errorOf<JsonCodingError>([&] { Track::fromJson(object); });
        ASSERT_TRUE(error) << key;
        EXPECT_EQ(error->kind(), JsonCodingError::Kind::Decoding);
        // No key prefix is passed, so the key path is just the bare key, and the message names it.
        EXPECT_EQ(error->keyPath(), QString::fromUtf8(key));
        EXPECT_TRUE(error->description().contains(error->keyPath()));
    }

    // JSON cannot hold NaN or infinity, so encoding such a duration fails with "duration" as the
    // key path.
    for (double nonFinite : { std::nan(""), HUGE_VAL, -HUGE_VAL }) {
        Track t = sampleTrack();
        t.duration = nonFinite;
        const auto error = test::errorOf<JsonCodingError>([&] { (void)t.toJson(); });
        ASSERT_TRUE(error) << nonFinite;
        EXPECT_EQ(error->kind(), JsonCodingError::Kind::Encoding);
        EXPECT_EQ(error->keyPath(), u"duration"_s);
    }
}

TEST(Track, StoredFileUrlsReadAsParsedAndWriteBackTheSameText)
{
    const char* const texts[] = {
        "file:///music/My%20Song.mp3",
        "file:///music/Caf%C3%A9/%E2%99%AB%20100%25%20%23one%3F%5B1%5D.mp3",
        "file:///music/Cafe%CC%81.flac",
        "file:///music/not%FFutf8.mp3",
        "file:///music//twice/./dot/../a.mp3",
        "file:///music/a%2Fb.mp3",
        "file:////server/share.mp3",
        "file://server/share/a.mp3",
        "file:/music/short.mp3",
        "FILE:///music/Upper.mp3",
        "file:///music/a.mp3?query#fragment",
        "https://example.com/stream.mp3",
    };
    for (const char* text : texts) {
        Json object = minimalTrack;
        object["fileURL"] = text;
        // The expected URL is Qt's own strict parse of the same text, so the track must agree with
        // it for equality, local path and written-back form.
        const QUrl parsed(QString::fromUtf8(text), QUrl::StrictMode);
        const Track track = Track::fromJson(object);
        EXPECT_EQ(track.fileURL, parsed) << text;
        EXPECT_EQ(track.fileURL.toLocalFile(), parsed.toLocalFile()) << text;
        EXPECT_EQ(track.toJson()["fileURL"], parsed.toString(QUrl::FullyEncoded).toStdString())
            << text;
    }
}

TEST(Track, DecodedNamesShareOneBuffer)
{
    Json object = minimalTrack;
    for (const char* key : { "artist", "albumArtist", "composer" }) {
        // The same text in three fields, so the sharing can be seen across fields as well as
        // across decodes.
        object[key] = "Nina Simone";
    }
    object["album"] = "Pastel Blues";
    // A fixed date: a missing one reads as now, which differs between decodes.
    object["dateAdded"] = 700000000.0;
    const Track first = Track::fromJson(object);
    const Track second = Track::fromJson(object);
    EXPECT_EQ(first, second);
    // One field of the first decode and a different field of the second point at the same
    // characters.
    EXPECT_EQ(first.artist->constData(), second.composer()->constData());
    EXPECT_EQ(first.album->constData(), second.album->constData());
    // Forgetting the pool leaves every decoded value as it was.
    sharedtexts::clear();
    // Clearing the pool changes neither a later decode's values nor texts already decoded.
    EXPECT_EQ(Track::fromJson(object), first);
    EXPECT_EQ(*first.artist, u"Nina Simone"_s);
}

// The decoders' cache holds far fewer places than names: a name is taken from
// it only when it is that very text.
TEST(Track, TheDecodersCacheGivesBackOnlyTheTextItWasAsked)
{
    // Two passes over 5000 names, so the second pass meets names the cache has already seen.
    sharedtexts::LocalCache cache;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 5000; ++i) {
            const QString name = u"Name %1"_s.arg(i);
            // Compared by value: the interned text must be exactly the one asked for.
            ASSERT_EQ(sharedtexts::intern(name), name);
        }
    }
}

TEST(Track, ALargeListDecodedSideBySideSharesEachNameOnce)
{
    // Decoded in chunks on several threads, each looking in its own cache
    // first: still one buffer per name across the whole list.
    QList<Track> tracks;
    for (int i = 0; i < 3000; ++i) {
        Track track = sampleTrack();
        track.id = QUuid::createUuid();
        track.artist = QString(u"Nina Simone"_s);
        // Odd tracks get the artist's text as composer, so track 1's composer should share the
        // artist's buffer.
        track.setComposer(QString(i % 2 ? u"Nina Simone"_s : u"Bo"_s));
        tracks.push_back(std::move(track));
    }
    // A full encode and decode of the list; the decoded list must equal the original before any
    // buffer is checked.
    const QList<Track> decoded = storefile::decodeList<Track>(storefile::encodeList(tracks));
    ASSERT_EQ(decoded, tracks);
    const QChar* const shared = decoded.front().artist->constData();
    for (const Track& track : decoded) {
        ASSERT_EQ(track.artist->constData(), shared);
    }
    EXPECT_EQ(decoded[1].composer()->constData(), shared);
}

// The compact record's mark for an absent number is a value a file may hold:
// it is refused, never read as no value; the next one up round-trips.
TEST(Track, TheLeastIntegerIsRefusedRatherThanReadAsNoValue)
{
    // Made without any optional numbers, so each key below is added on its own.
    const Json stored = Track::make(QUuid::createUuid(), QUrl::fromLocalFile(u"/m/a.mp3"_s),
        u"a.mp3"_s, u"A"_s, 1.5, Date { 3 })
                            .toJson();
    for (const char* key :
        { "year", "trackNumber", "discNumber", "bpm", "bitrate", "sampleRate" }) {
        Json object = stored;
        // The prefix "[4]" passed to fromJson becomes the start of the key path, giving "[4].year"
        // and so on in the message.
        object[key] = std::numeric_limits<qint64>::min();
        const auto error
            = test::errorOf<JsonCodingError>([&] { (void)Track::fromJson(object, u"[4]"_s); });
        ASSERT_TRUE(error) << key;
        EXPECT_EQ(error->description(),
            u"The data couldn't be read: The number -9223372036854775808 is out of this "
            u"field's range. (key \"[4].%1\")"_s.arg(QString::fromUtf8(key)));
        object[key] = std::numeric_limits<qint64>::min() + 1;
        // Both sides are reparsed as nlohmann::json, whose objects compare regardless of key
        // order, so only the values must round-trip.
        EXPECT_EQ(nlohmann::json::parse(Track::fromJson(object).toJson().dump()),
            nlohmann::json::parse(object.dump()))
            << key;
    }
}

// A large library's records are read straight from their text where the
// reader is sure of them, and through the JSON parser otherwise: either way
// each gives the same song, or fails with the same error, as the parser's,
// and is said to be in the encoder's form exactly when encoding it gives its
// text back.
TEST(Track, RecordsReadFromTheirTextDecodeAsParsedOnes)
{
    // The id mixes cases, so records built on `head` are never in the encoder's form;
    // canonicalHead is upper case.
    const std::string head = R"({"id":"0f1e2d3c-4b5a-6978-8796-A5B4C3D2E1F0",)"
                             R"("fileURL":"file:///music/Caf%C3%A9%20%E2%99%AB.mp3",)";
    const std::string rest
        = R"("filename":"Café ♫.mp3","title":"Song 𝄞","duration":215.5,)"
          R"("securityScopedBookmark":"AQID","artist":"A","album":"B","genre":"G",)"
          R"("year":1999,"trackNumber":3,"discNumber":1,"composer":"C","albumArtist":"D",)"
          R"("comments":"c","bpm":120,"lyrics":"l","rating":4,"bitrate":320,)"
          R"("sampleRate":44100,"dateAdded":700000000.25})";
    // Left open so each case can add keys before closing the object.
    const std::string minimal = head + R"("filename":"f.mp3","title":"t","duration":1)";
    const std::string canonicalHead
        = R"({"id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","fileURL":"file:///a.mp3",)";
    // Records the direct reader must take itself, then any others.
    const std::vector<std::string> direct = {
        head + rest,
        canonicalHead + rest,
        minimal + "}",
        " \n\t{ " + minimal.substr(1) + " , \"dateAdded\" : 1.5 }\r\n",
        minimal + R"(,"artist":null,"year":null,"securityScopedBookmark":null,"dateAdded":null})",
        minimal + R"(,"artist":"","comments":"","securityScopedBookmark":""})",
        head + R"("filename":"","title":"","duration":-0.0})",
        minimal + R"(,"comments":"\"\\\/\b\f\n\r\t\u00e9\u20AC\ud834\uDD1E\u0000x"})",
        minimal + R"(,"year":3.0,"rating":1e0,"bpm":-0,"bitrate":9223372036854775807})",
        head + R"("filename":"f","title":"t","duration":18446744073709551616})",
        head + R"("filename":"f","title":"t","duration":1E-5,"dateAdded":-2.5e+3})",
        minimal + R"(,"extra":"x","flag":true,"off":false,"n":null,"num":1.5,"":"e"})",
        canonicalHead
            + R"("filename":"f","title":"q\"\\\n\u001f\u0001é","duration":1.0,"rating":0,)"
              R"("dateAdded":1.5})",
        canonicalHead
            + R"("filename":"f","title":"\u000a","duration":1.0,"rating":0,"dateAdded":1.5})",
        canonicalHead
            + R"("filename":"f","title":"\u001F","duration":1.0,"rating":0,"dateAdded":1.5})",
        canonicalHead + R"("filename":"f","title":"t","duration":1,"rating":0,"dateAdded":1.5})",
        canonicalHead + R"("filename":"f","title":"t","duration":1.0,"rating":-0,"dateAdded":1.5})",
        canonicalHead + R"("filename":"f","title":"t","duration":1.0,"dateAdded":1.5,"rating":0})",
        canonicalHead
            + R"("filename":"f","title":"t","duration":1.0,"rating":0,"dateAdded":15e-1})",
        canonicalHead
            + R"("filename":"f","title":"t","duration":1.0,)"
              R"("securityScopedBookmark":"AQJ=","rating":0,"dateAdded":1.5})",
        canonicalHead
            + R"("filename":"f","title":"t","duration":1.0,)"
              R"("securityScopedBookmark":"AR==","rating":0,"dateAdded":1.5})",
        canonicalHead
            + R"("filename":"f","title":"t","duration":1.0,)"
              R"("securityScopedBookmark":"AQI=","rating":0,"dateAdded":1.5})",
    };
    // Cases left to the parser or meant to fail: escaped keys, nested values, out-of-range or
    // badly formed numbers, broken UTF-8 and escapes, and texts that are not one object.
    const std::vector<std::string> others = {
        minimal + R"(,"title":"second"})",
        minimal + R"(,"year":-9223372036854775808,"sampleRate":-7})",
        // Written back as it was read, raw "#" and all.
        R"({"id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","fileURL":"file:///m/a#b#c%23d.mp3",)"
        R"("filename":"f","title":"t","duration":1.0,"rating":0,"dateAdded":1.5})",
        minimal + R"(,"ti\u0074le":"escaped key"})",
        minimal + R"(,"extra":{"nested":[1,2]},"more":[]})",
        head + R"("filename":"f","title":"t"})",
        head + R"("filename":"f","title":null,"duration":1})",
        minimal + R"(,"duration":"x"})",
        minimal + R"(,"rating":2.5})",
        minimal + R"(,"year":true})",
        minimal + R"(,"year":18446744073709551615})",
        minimal + R"(,"year":1e300})",
        minimal + R"(,"artist":5})",
        minimal + R"(,"securityScopedBookmark":"!!"})",
        minimal + R"(,"securityScopedBookmark":"é"})",
        R"({"id":"not-a-uuid")" + minimal.substr(minimal.find(',')) + "}",
        R"({"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fé")" + minimal.substr(minimal.find(',')) + "}",
        R"({"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","fileURL":"relative/a.mp3")"
            + minimal.substr(minimal.find(R"(,"filename")")) + "}",
        R"({"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","fileURL":"https://h/a%20b.mp3")"
            + minimal.substr(minimal.find(R"(,"filename")")) + "}",
        R"({"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","fileURL":5)"
            + minimal.substr(minimal.find(R"(,"filename")")) + "}",
        minimal + R"(,"duration":1e400})",
        minimal + R"(,"duration":01})",
        minimal + R"(,"duration":1.})",
        minimal + R"(,"duration":+1})",
        minimal + R"(,"duration":-})",
        minimal + R"(,"duration":.5})",
        minimal + R"(,"duration":1e-400})",
        minimal + ",\"artist\":\"\xC3\x28\"}",
        minimal + ",\"artist\":\"\xC0\xAF\"}",
        minimal + ",\"artist\":\"\xED\xA0\x80\"}",
        minimal + ",\"artist\":\"\xF4\x90\x80\x80\"}",
        minimal + ",\"artist\":\"\xE2\x82\"}",
        minimal + ",\"artist\":\"a\x01\"}",
        minimal + ",\"artist\":\"\x7F\"}",
        minimal + R"(,"artist":"\ud800"})",
        minimal + R"(,"artist":"\ud800\u0041"})",
        minimal + R"(,"artist":"\udc00"})",
        minimal + R"(,"artist":"\x"})",
        minimal + R"(,"artist":"\u12G4"})",
        minimal + R"(,"artist":nul})",
        minimal + R"(,"artist":"a" "b"})",
        minimal + R"(,})",
        minimal + "} x",
        minimal,
        "[" + minimal + "}]",
        "5",
        "",
        "{}",
    };
    // Also records whether title and filename are null, which the JSON output cannot tell apart
    // from empty, and the URL's text form.
    const auto describe = [](const Track& t) {
        return t.toJson().dump() + ' ' + std::to_string(t.title.isNull())
            + std::to_string(t.filename.isNull()) + ' ' + t.fileURL.toString().toStdString();
    };
    // Counts the cases the reader reports as exactly the encoder's output.
    int encoderForms = 0;
    for (const std::vector<std::string>* cases : { &direct, &others }) {
        for (const std::string& text : *cases) {
            const QByteArray bytes = QByteArray::fromStdString(text);
            if (cases == &direct) {
                // Every `direct` case must be taken by the direct reader itself, not only by the
                // parser.
                EXPECT_TRUE(Track::fromFlatJson(text)) << text;
            }
            std::optional<Track> parsed;
            std::string parsedError;
            try {
                // The parser path gets the same "[7]" prefix the reader derives from index 7, so
                // their error texts can match word for word.
                parsed
                    = Track::fromJson(json::parseRange(bytes, 0, bytes.size(), u"[7]"_s), u"[7]"_s);
            } catch (const JsonCodingError& error) {
                parsedError = error.what();
            }
            std::optional<Track> read;
            std::string readError;
            bool inEncoderForm = false;
            try {
                read = Track::fromJsonText(bytes, 0, bytes.size(), 7, inEncoderForm);
            } catch (const JsonCodingError& error) {
                readError = error.what();
            }
            // The full what() texts must agree, key path included; both stay empty when neither
            // path throws.
            EXPECT_EQ(readError, parsedError) << text;
            ASSERT_EQ(read.has_value(), parsed.has_value()) << text;
            if (read) {
                // inEncoderForm must be true exactly when encoding the track gives the input text
                // back byte for byte.
                EXPECT_EQ(inEncoderForm, read->toJson().dump() == text) << text;
                encoderForms += inEncoderForm;
                // A missing date reads as now, a moment apart in the two reads.
                if (std::abs(parsed->dateAdded->secondsSinceReferenceDate
                        - Date::now().secondsSinceReferenceDate)
                    < 60) {
                    // Only a date within a minute of now is overwritten; one given in the text
                    // must still match as read.
                    read->dateAdded = parsed->dateAdded;
                }
                EXPECT_EQ(describe(*read), describe(*parsed)) << text;
                // Compared as URLs too, since describe only sees the URL's text form.
                EXPECT_EQ(read->fileURL, parsed->fileURL) << text;
            }
        }
    }
    // Changing a case so that it starts or stops being exactly the encoder's output changes this
    // count.
    EXPECT_EQ(encoderForms, 4);
}

TEST(AudioImportSupport, DecidesByExtensionOnly)
{
    const std::pair<const char*, bool> cases[] = {
        { "/m/Song.MP3", true },
        { "/m/Song.Flac", true },
        { "/nowhere/gone.wav", true },
        { "/m.mp3/folder/Track.ogg", true },
        { "/m/Song.mp3.part", false },
        { "/m/README", false },
        { "/m/Song.aif", false },
        { "/m/Song.", false },
    };
    for (const auto& [path, supported] : cases) {
        // Only the last suffix counts, in any case: ".mp3" in a folder name or before ".part" does
        // not, and the file need not exist.
        EXPECT_EQ(
            AudioImportSupport::isSupportedAudioURL(QUrl::fromLocalFile(QString::fromUtf8(path))),
            supported)
            << path;
    }
    // A trailing slash makes the URL a folder, so its ".mp3" name is refused.
    EXPECT_FALSE(AudioImportSupport::isSupportedAudioURL(QUrl(u"file:///m/Music.mp3/"_s)));
    // The supported list holds exactly eight extensions.
    EXPECT_EQ(AudioImportSupport::supportedAudioExtensions().size(), 8);
}
