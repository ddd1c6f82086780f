/*
 * Checks the JSON-file playlist store end to end. Each test gets a fresh temp folder from
 * TempDirTest and a TavrenPlaylistStorage over its "data" subfolder. Saves, fetches and deletes go
 * through the storage, while bytes() and put() read or replace playlist_records.json directly, so
 * the tests can pin the exact text on disk and what happens when that file is damaged or
 * unreadable. record() and names() build records and reduce fetch results to names so order can be
 * asserted. A last test covers PlaylistRecord equality and hashing.
 */
#include "DatabaseTestSupport.h"
#include "model/PlaylistStorageImpl.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace kivo {
namespace {

// Every call draws a new random id, so two records with the same name are still distinct to the
// store; leaving `parent` unset puts the record at root.
PlaylistRecord record(const QString& name, std::optional<QUuid> parent = std::nullopt)
{
    return PlaylistRecord { .id = QUuid::createUuid(), .name = name, .parentFolderID = parent };
}

// Keeps the input order, so ElementsAre on the result checks both which records came back and
// their order in the file.
QStringList names(const QList<PlaylistRecord>& records)
{
    QStringList result;
    for (const PlaylistRecord& r : records) {
        result.push_back(r.name);
    }
    return result;
}

class PlaylistStorageTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        // Must run before `path()` is used, so the storage lands inside this test's own temp
        // folder.
        TempDirTest::SetUp();
        // The "data" folder does not exist yet; the first test relies on construction creating it
        // together with an empty file.
        storage = std::make_unique<TavrenPlaylistStorage>(path(u"data"_s));
    }

    QString file() const { return path(u"data/playlist_records.json"_s); }
    QByteArray bytes() const
    {
        QFile f(file());
        // A missing file reads as "<missing>", so it never compares equal to an existing empty
        // file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void put(const QByteArray& content) const
    {
        QFile::remove(file());
        writeFile(u"data/playlist_records.json"_s, content);
    }

    std::unique_ptr<TavrenPlaylistStorage> storage;
};

TEST_F(PlaylistStorageTest, StartsWithAnEmptyFileAndWritesCompactRecords)
{
    // Right after construction the file exists but is empty, and an empty file fetches as no
    // records.
    EXPECT_EQ(storage->storageFilePath(), file());
    EXPECT_EQ(bytes(), QByteArray());
    EXPECT_THAT(storage->fetchAllRecords(), IsEmpty());

    const QUuid id = QUuid::fromString(u"8b0e3c8e-7d1a-4c4b-9f5e-2b2a1c3d4e5f"_s);
    storage->saveRecord(PlaylistRecord { .id = id, .name = u"Mix"_s, .displayOrderIndex = 2 });
    // Compact text with an upper-case id: unset optional keys are left out, while false flags and
    // empty tag and track lists are still written.
    EXPECT_EQ(bytes(),
        "[{\"id\":\"8B0E3C8E-7D1A-4C4B-9F5E-2B2A1C3D4E5F\",\"name\":\"Mix\",\"isFolder\":false,"
        "\"isSmart\":false,\"isFavorite\":false,\"tags\":[],\"trackIDs\":[],"
        "\"displayOrderIndex\":2}]");

    PlaylistRecord full { .id = QUuid::createUuid(),
        .name = u"Smart"_s,
        .parentFolderID = id,
        .isSmart = true,
        .smartCriteria = u"rating >= 4"_s,
        .isFavorite = true,
        .description = u"Best"_s,
        .tags = { u"a"_s, u"b"_s },
        .trackIDs = { QUuid::createUuid() },
        .displayOrderIndex = -7 };
    storage->saveRecord(full);
    // Index 1 because a new id is appended after "Mix"; the record must compare equal to what was
    // saved in every field.
    EXPECT_EQ(storage->fetchAllRecords().at(1), full);

    // A missing folder is created with its parents; a file in its place fails.
    TavrenPlaylistStorage nested(path(u"a/b/c"_s));
    EXPECT_TRUE(QFileInfo(path(u"a/b/c/playlist_records.json"_s)).isFile());
    // A plain file's path is given as the storage folder, so construction throws instead of
    // creating anything.
    EXPECT_THROW(TavrenPlaylistStorage { writeFile(u"occupied"_s, "x") }, StoreFileError);
}

TEST_F(PlaylistStorageTest, DecodingIsStrictAboutRequiredKeysOnly)
{
    // null for an optional key is absent; unknown keys are ignored.
    Json object = record(u"A"_s).toJson();
    // A null parent id decodes as no parent rather than failing.
    object["parentFolderID"] = nullptr;
    object["extra"] = 5;
    put("[" + QByteArray::fromStdString(json::dump(object)) + "]");
    const QList<PlaylistRecord> records = storage->fetchAllRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_FALSE(records[0].parentFolderID);

    Json fractional = object;
    fractional["displayOrderIndex"] = 1.5;
    Json missing = object;
    missing.erase("displayOrderIndex");
    // A fractional integer, a missing required key, whitespace only and non-JSON text all count as
    // damage, even though a fully empty file reads as no records.
    for (const QByteArray& bad : { "[" + QByteArray::fromStdString(json::dump(fractional)) + "]",
             "[" + QByteArray::fromStdString(json::dump(missing)) + "]", QByteArray("  \n"),
             QByteArray("not json") }) {
        put(bad);
        // Named by the file in plain words.
        EXPECT_THAT(test::messageOf([&] { storage->fetchAllRecords(); }),
            StartsWith("The file \"playlist_records.json\" couldn't be read: "
                       "Its content is damaged"));
        // Saves and deletes read the file first, so damaged content makes them throw before
        // anything is written.
        EXPECT_THROW(storage->saveRecord(record(u"New"_s)), JsonCodingError);
        EXPECT_THROW(storage->deleteFolderRecursively(QUuid::createUuid()), JsonCodingError);
        // The damaged bytes are left exactly as they were.
        EXPECT_EQ(bytes(), bad);
    }
}

TEST_F(PlaylistStorageTest, SavesReplaceInPlaceAndAppendNewRecords)
{
    const PlaylistRecord a = record(u"A"_s), b = record(u"B"_s), c = record(u"C"_s);
    // An existing id is replaced at its own position, so "B2" stays second; the new "D" goes to
    // the end.
    storage->saveRecords({ a, b, c });
    PlaylistRecord renamed = b;
    renamed.name = u"B2"_s;
    storage->saveRecord(renamed);
    storage->saveRecord(record(u"D"_s));
    EXPECT_THAT(names(storage->fetchAllRecords()), ElementsAre(u"A"_s, u"B2"_s, u"C"_s, u"D"_s));

    // One new id twice: one record, the later values, where the first landed.
    PlaylistRecord e = record(u"E"_s);
    PlaylistRecord eLater = e;
    eLater.name = u"E2"_s;
    // Within one batch a repeated new id lands at the first one's position and keeps the later
    // values, so "E2" sits before "F".
    storage->saveRecords({ e, record(u"F"_s), eLater });
    EXPECT_THAT(names(storage->fetchAllRecords()),
        ElementsAre(u"A"_s, u"B2"_s, u"C"_s, u"D"_s, u"E2"_s, u"F"_s));

    // Fetching by parent gives direct children only, in file order.
    const PlaylistRecord inner = record(u"Inner"_s, b.id);
    storage->saveRecords({ inner, record(u"Deep"_s, inner.id), record(u"Child"_s, b.id) });
    // "Deep" is left out because its parent is "Inner", not b.
    EXPECT_THAT(names(storage->fetchRecords(b.id)), ElementsAre(u"Inner"_s, u"Child"_s));
    // nullopt asks for root records only, so "Inner", "Deep" and "Child" are not listed.
    EXPECT_THAT(names(storage->fetchRecords(std::nullopt)),
        ElementsAre(u"A"_s, u"B2"_s, u"C"_s, u"D"_s, u"E2"_s, u"F"_s));
}

TEST_F(PlaylistStorageTest, RecursiveDeleteFollowsNestedAndCyclicParents)
{
    const PlaylistRecord a = record(u"A"_s);
    const PlaylistRecord b = record(u"B"_s, a.id);
    const PlaylistRecord c = record(u"C"_s, b.id);
    const PlaylistRecord d = record(u"D"_s);
    storage->saveRecords({ c, b, a, d });
    // A plain delete removes only A; B and C stay, still pointing at the gone parent.
    storage->deleteRecord(a.id);
    EXPECT_THAT(names(storage->fetchAllRecords()), ElementsAre(u"C"_s, u"B"_s, u"D"_s));

    storage->saveRecords({ a });
    // A was re-added at the end; the recursive delete walks A, then B, then C, leaving only the
    // unrelated D.
    storage->deleteFolderRecursively(a.id);
    EXPECT_THAT(names(storage->fetchAllRecords()), ElementsAre(u"D"_s));

    // X and Y are each other's parent; Z hangs below them.
    PlaylistRecord x = record(u"X"_s);
    PlaylistRecord y = record(u"Y"_s, x.id);
    x.parentFolderID = y.id;
    storage->saveRecords({ record(u"Z"_s, y.id), x, y });
    // The walk must stop on the X–Y cycle, yet still remove X, Y and Z.
    storage->deleteFolderRecursively(x.id);
    EXPECT_THAT(names(storage->fetchAllRecords()), ElementsAre(u"D"_s));

    // Records below an id that no record has are removed too.
    const QUuid ghost = QUuid::createUuid();
    storage->saveRecord(record(u"Orphan"_s, ghost));
    // The walk starts from the id itself, so children of an id that no record has are still found.
    storage->deleteFolderRecursively(ghost);
    EXPECT_THAT(names(storage->fetchAllRecords()), ElementsAre(u"D"_s));

    // Deleting an unknown id rewrites the same list, also a missing one.
    const QByteArray before = bytes();
    storage->deleteRecord(QUuid::createUuid());
    EXPECT_EQ(bytes(), before);
    QFile::remove(file());
    // With the file gone, a delete treats it as an empty list and writes "[]".
    storage->deleteRecord(x.id);
    EXPECT_EQ(bytes(), "[]");
}

TEST_F(PlaylistStorageTest, AnUnreadableFileIsNeverReplaced)
{
    storage->saveRecord(record(u"Precious"_s));
    // A folder in the file's place: a read failure even for root.
    QFile::remove(file());
    // Writing a file below the path leaves a folder where the store file should be.
    writeFile(u"data/playlist_records.json/inside"_s, "keep");

    EXPECT_THROW(storage->fetchAllRecords(), StoreFileError);
    EXPECT_THROW(storage->fetchRecords(std::nullopt), StoreFileError);
    try {
        storage->saveRecord(record(u"New"_s));
        FAIL() << "saving over an unreadable file succeeded";
    } catch (const StoreFileError& error) {
        // The error carries the read-failure case and the store file's full path.
        EXPECT_EQ(error.errorCase(), StoreFileError::Case::readFailed);
        EXPECT_EQ(error.path(), file());
    }
    // Even an empty batch reads the file first, so it fails too.
    EXPECT_THROW(storage->saveRecords({}), StoreFileError);
    EXPECT_THROW(storage->deleteRecord(QUuid::createUuid()), StoreFileError);
    EXPECT_THROW(storage->deleteFolderRecursively(QUuid::createUuid()), StoreFileError);
    // The folder is still in place after every failed call.
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

TEST(PlaylistRecordTest, EqualityAndHashCoverEveryFieldAndComposeTexts)
{
    const PlaylistRecord base { .id = QUuid::createUuid(), .name = u"Caf\u00e9"_s };
    PlaylistRecord decomposed = base;
    decomposed.name = u"Cafe\u0301"_s;
    // Names compare after composition, so the precomposed "é" and "e" plus a combining accent are
    // equal and hash alike.
    EXPECT_EQ(base, decomposed);
    EXPECT_EQ(qHash(base), qHash(decomposed));

    PlaylistRecord moved = base;
    moved.displayOrderIndex = 1;
    EXPECT_NE(base, moved);
    PlaylistRecord emptyDescription = base;
    emptyDescription.description = QString();
    // A description set to an empty text differs from one never set, and hashes differently.
    EXPECT_NE(base, emptyDescription);
    EXPECT_NE(qHash(base), qHash(emptyDescription));
}

} // namespace
} // namespace kivo
