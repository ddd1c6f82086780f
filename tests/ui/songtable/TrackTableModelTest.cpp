/*
 * Tests the track table model's cell texts, its sorting (both at once and on a worker), how it
 * reads a list that continues the shown one, TrackSortIndex over long lists, and the row states
 * for selected and current songs. Helpers build songs with ids made from a number, and random
 * lists full of ties, missing values and repeated songs. Expected orders come from
 * std::stable_sort using the same TrackSortOrder as comparator, so the model must match it on ties
 * too. Orders are compared as lists of short id tails.
 */
#include "ui/songtable/TrackTableModel.h"
#include "SongTableTestSupport.h"
#include "model/JsonCodec.h"

#include "support/ModelChecks.h"
#include <QLocale>
#include <QTest>
#include <QTextDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

using ID = TrackTableColumnID;

// n becomes the id's last group, zero-padded to twelve decimal digits; the duration starts at 0
// and the date at Date { 0 }.
Track song(int n, const QString& title, const QString& file = u"song.mp3"_s)
{
    return Track::make(
        QUuid::fromString(u"00000000-0000-0000-0000-%1"_s.arg(n, 12, 10, QLatin1Char('0'))),
        QUrl::fromLocalFile(u"/music/"_s + file), file, title, 0, Date { 0 });
}

// The texts of a row's twelve cells, " | " between them.
QString rowText(const TrackTableModel& model, int row, int role = Qt::DisplayRole)
{
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column) {
        cells << model.index(row, column).data(role).toString();
    }
    return cells.join(u" | "_s);
}

class GermanLocale : public ::testing::Test {
protected:
    // TearDown puts back the C locale so other tests do not run under German.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(GermanLocale, CellTextsAreTheSameInEveryLocale)
{
    Track full = song(1, u"Night <b>Drive</b>"_s, u"night drive.Flac"_s);
    full.duration = 3725;
    full.artist = u"Ada & Co"_s;
    full.album = u"Blue"_s;
    full.setAlbumArtist(u""_s); // present but empty: shown as it is
    full.genre = u"Jazz"_s;
    full.year = 0;
    full.trackNumber = 12;
    full.bitrate = 1411;
    full.sampleRate = 44100;
    full.dateAdded = Date { 86400 };
    Track bare = song(2, u""_s, u"no extension"_s);
    bare.duration = std::nan("");
    Track other = song(3, u"x"_s, u"a.b.Mp3"_s);
    other.sampleRate = 48000;
    other.bitrate = 0;
    other.duration = 59.5;
    other.dateAdded.reset();

    TrackTableModel model;
    model.setDateText(
        [](const Date& date) { return u"day %1"_s.arg(date.secondsSinceReferenceDate / 86400); });
    model.setTracks({ full, bare, other });
    ASSERT_EQ(model.rowCount(), 3);
    // The rows do not come back in the order given: the empty title comes first, then "Night…",
    // then "x". In the cells, 3725 s is shown as 1:02:05, 44100 as "44.1 kHz" with a point even in
    // German, and 86400 s as "day 1". An album artist that is present but empty stays blank.
    EXPECT_EQ(rowText(model, 1),
        u"Night <b>Drive</b> | Ada & Co | Blue |  | Jazz | 0 | 12 | 1:02:05 | 1411 kbps | 44.1 kHz "
        u"| FLAC | day 1");
    // Missing values show "—", a NaN duration shows 0:00, and a file with no extension gives an
    // empty format. For the third row, 59.5 s shows as 1:00 and a reset date shows "—".
    EXPECT_EQ(rowText(model, 0), u" | — | — | — | — | — | — | 0:00 | — | — |  | day 0");
    EXPECT_EQ(rowText(model, 2), u"x | — | — | — | — | — | — | 1:00 | 0 kbps | 48.0 kHz | MP3 | —");
    // The plain tooltip role leaves missing values empty instead of showing "—".
    EXPECT_EQ(rowText(model, 0, TrackTableModel::PlainToolTipRole),
        u" |  |  |  |  |  |  | 0:00 |  |  |  | day 0");

    // Tooltips show markup from the files as the characters it is made of.
    const QString tip = model.index(1, int(ID::title)).data(Qt::ToolTipRole).toString();
    // The tooltip is rich text that escapes the title, so it renders back as the literal tags.
    EXPECT_TRUE(Qt::mightBeRichText(tip));
    QTextDocument document;
    document.setHtml(tip);
    EXPECT_EQ(document.toPlainText(), u"Night <b>Drive</b>");
    document.setHtml(model.index(1, int(ID::artist)).data(Qt::ToolTipRole).toString());
    EXPECT_EQ(document.toPlainText(), u"Ada & Co");

    EXPECT_EQ(model.headerData(int(ID::trackNumber), Qt::Horizontal).toString(), u"Track #");
    EXPECT_EQ(model.headerData(int(ID::duration), Qt::Horizontal, TrackTableModel::SymbolNameRole)
                  .toString(),
        u"clock");
    EXPECT_EQ(model.index(0, int(ID::bitrate)).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
        Qt::AlignTrailing | Qt::AlignVCenter);
}

// Small value ranges make ties, so the id tie-break and missing values count.
QList<Track> randomTracks(int count)
{
    // The fixed seed gives the same list on every run and for both test parameters.
    std::mt19937 random(7);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // "éclair" twice, composed and not: other texts, one place in locale order.
    const QStringList words { u"apple"_s, u"Apple"_s, u"Banana"_s, u"éclair"_s, u"eclair"_s, u""_s,
        u"Zebra"_s, u"10"_s, u"9"_s, u"\U0001F3B5"_s, u"e\u0301clair"_s };
    const int wordCount = int(words.size());
    const QStringList files { u"a.mp3"_s, u"b.MP3"_s, u"c.flac"_s, u"d"_s, u"e.Wav"_s };
    QList<Track> tracks;
    for (int i = 0; i < count; ++i) {
        // Ids come from a range of a million numbers, so separate songs may share an id.
        Track track = song(pick(1000000), words[pick(wordCount)], files[pick(5)]);
        const auto maybe
            = [&](auto value) { return pick(4) == 0 ? std::nullopt : std::optional(value); };
        track.artist = maybe(words[pick(wordCount)]);
        track.album = maybe(words[pick(wordCount)]);
        track.setAlbumArtist(maybe(words[pick(wordCount)]));
        track.genre = maybe(words[pick(wordCount)]);
        track.year = maybe(qint64(1990 + pick(4)));
        track.trackNumber = maybe(qint64(pick(3)));
        track.bitrate = maybe(qint64(pick(3) * 128));
        track.sampleRate = maybe(qint64(pick(2) ? 44100 : 48000));
        // One duration in ten is NaN; the rest are 0, 30, 60, 90 or 120 seconds.
        track.duration = pick(10) == 0 ? std::nan("") : pick(5) * 30.0;
        track.dateAdded = maybe(Date { double(pick(3)) });
        tracks << track;
        if (pick(10) == 0) {
            tracks << track; // a playlist may list a song twice
        }
    }
    return tracks;
}

QString idList(const QList<Track>& list)
{
    QStringList ids;
    for (const Track& t : list) {
        ids << json::uuidText(t.id).right(6);
    }
    return ids.join(u' ');
}

// Run twice: ordered at once, and ordered on the worker (every list is "large").
class TrackTableModelSorting : public ::testing::TestWithParam<int> { };

TEST_P(TrackTableModelSorting, SortsExactlyAsTheSortOrderAndRowsKeepTheirPlace)
{
    const QList<Track> tracks = randomTracks(300);
    // GetParam() is passed as the model's second constructor argument: 5000 is above the 300 songs
    // and 0 is below them, matching the two runs the comment above names.
    TrackTableModel model(nullptr, GetParam());
    const auto settle = [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return model.isUpToDate(); })); };
    model.setTracks(tracks.mid(0, 50));
    // Both lists are set before waiting, so the second list must replace the first even if the
    // first is still being ordered.
    model.setTracks(tracks); // the newest list wins
    settle();
    ASSERT_EQ(model.rowCount(), tracks.size());
    // A persistent index taken before sorting must still point to the same song and the same
    // column after every sort.
    QPersistentModelIndex current = model.index(17, 3);
    const QUuid currentID = model.index(17, 0).data(TrackTableModel::TrackIdRole).toUuid();
    for (const ID column : allTrackTableColumnIDs()) {
        for (const bool ascending : { false, true }) {
            const TrackSortOrder order { sortField(column), ascending };
            QList<Track> expected = tracks;
            std::stable_sort(expected.begin(), expected.end(), order);
            model.sort(int(column), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            // sortOrder() reports the new order at once, before any work on a worker has finished.
            EXPECT_EQ(model.sortOrder(), order);
            settle();
            QList<Track> shown;
            for (int row = 0; row < model.rowCount(); ++row) {
                shown << model.track(row);
                // orderedIDs() must agree row by row with track().
                ASSERT_EQ(model.orderedIDs()[row], model.track(row).id);
            }
            EXPECT_EQ(idList(shown), idList(expected))
                << rawValue(column).toStdString() << ascending;
            EXPECT_EQ(current.data(TrackTableModel::TrackIdRole).toUuid(), currentID);
            EXPECT_EQ(current.column(), 3);
        }
    }

    // A sort chosen while a new list is ordered applies to that list.
    model.setTracks(tracks.mid(100));
    // The sort is requested before the new list has settled, and the expected result is that list
    // in genre-descending order.
    model.sort(int(ID::genre), Qt::DescendingOrder);
    settle();
    QList<Track> expected = tracks.mid(100);
    std::stable_sort(
        expected.begin(), expected.end(), TrackSortOrder { TrackSortField::genre, false });
    EXPECT_EQ(idList(QList<Track>(expected)), idList([&] {
        QList<Track> shown;
        for (int row = 0; row < model.rowCount(); ++row) {
            shown << model.track(row);
        }
        return shown;
    }()));

    // The test ends with this model's list still pending, so destroying the model must cope with a
    // worker that has not finished.
    TrackTableModel dropped(nullptr, GetParam()); // gone while its worker runs
    dropped.setTracks(tracks);
}

INSTANTIATE_TEST_SUITE_P(AtOnceAndOnTheWorker, TrackTableModelSorting, ::testing::Values(5000, 0));

// Until a list that continues the shown one is ordered, its first songs show
// in their old places, read from it, so that the old list can be let go.
TEST(TrackTableModel, AListThatContinuesTheShownOneIsReadAtOnce)
{
    const QList<Track> first = randomTracks(300);
    // With 0, ordering goes to the worker, which leaves time to look at the rows before it
    // finishes.
    TrackTableModel model(nullptr, 0);
    model.setTracks(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isUpToDate(); }));
    model.sort(int(ID::title), Qt::AscendingOrder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isUpToDate(); }));
    QList<Track> next = first;
    next[5].title = u"Edited"_s;
    next.append(randomTracks(20));
    model.setTracks(next);
    ASSERT_EQ(model.rowCount(), first.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        const Track* shown = &model.track(row);
        // The rows are checked by address: each shown Track must lie inside the first 300 elements
        // of next, not in first, even though next has an edited title and 20 more songs.
        ASSERT_TRUE(shown >= next.constData() && shown < next.constData() + first.size());
    }
    // Once settled, all 320 songs are shown in the title order chosen earlier.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isUpToDate(); }));
    QList<Track> expected = next;
    std::stable_sort(expected.begin(), expected.end(), model.sortOrder());
    QList<Track> shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        shown << model.track(row);
    }
    EXPECT_EQ(idList(shown), idList(expected));
}

TEST(TrackSortIndex, LongListsAreSortedInPartsAlike)
{
    const QList<Track> tracks = randomTracks(9000);
    TrackSortIndex index(tracks);
    for (const TrackSortOrder order : { TrackSortOrder { TrackSortField::title, false },
             TrackSortOrder { TrackSortField::duration, true } }) {
        QList<Track> expected = tracks;
        std::stable_sort(expected.begin(), expected.end(), order);
        QList<Track> shown;
        // order() returns positions into the list the index was built from, not copies of tracks.
        for (const int position : index.order(order)) {
            shown << tracks[position];
        }
        EXPECT_TRUE(idList(shown) == idList(expected)) << rawValue(order.field).toStdString();
    }
}

TEST(TrackTableModel, EveryRowOfASelectedOrCurrentSongShowsIt)
{
    const Track a = song(1, u"A"_s);
    const Track b = song(2, u"B"_s);
    TrackTableModel model;
    // The checker watches the model's signals and data for as long as tester lives.
    const auto tester = test::checkModel(&model);
    model.setTracks({ a, b, a });
    const auto states = [&] {
        QString text;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            // The state value indexes "isaS": from the checks below, i means idle, s selected, a
            // current and S selected and current. A '>' is added when the song is playing.
            text += u"isaS"_s[index.data(TrackTableModel::RowStateRole).toInt()];
            if (index.data(TrackTableModel::IsPlayingRole).toBool()) {
                text += u'>';
            }
        }
        return text;
    };
    // The songs whose rows are drawn again: "*" for every row.
    QString redrawn;
    // An empty id set means that every row is redrawn. Each emission overwrites redrawn, so only
    // the latest one is checked.
    QObject::connect(&model, &TrackTableModel::rowStatesChanged, [&](const QSet<QUuid>& ids) {
        redrawn = ids.isEmpty() ? u"*"_s : QString();
        for (const Track& each : { a, b }) {
            redrawn += ids.contains(each.id) ? each.title : QString();
        }
    });
    EXPECT_EQ(states(), u"iii");
    model.setSelectedIDs({ a.id });
    EXPECT_EQ(states(), u"ssi");
    EXPECT_EQ(redrawn, u"A");
    model.setSelectedIDs({ b.id });
    // Moving the selection from a to b redraws both songs.
    EXPECT_EQ(redrawn, u"AB");
    model.setSelectedIDs({ a.id });
    model.setCurrentTrack(b.id, true);
    EXPECT_EQ(states(), u"ssa>");
    // The selection returning to a emitted its own signal; the current song change then redraws
    // only B.
    EXPECT_EQ(redrawn, u"B");
    model.setCurrentTrack(a.id, false);
    // Song a is now both selected and current, but not playing, so its rows show S with no '>'.
    EXPECT_EQ(states(), u"SSi");
    EXPECT_EQ(redrawn, u"AB");
    model.setCurrentTrack(std::nullopt, true);
    EXPECT_EQ(redrawn, u"A");
    // A selection of thousands is not named song by song.
    QSet<QUuid> many { a.id };
    for (int i = 0; i < 2000; ++i) {
        many.insert(QUuid::createUuid());
    }
    model.setSelectedIDs(many);
    // A selection of 2001 ids is reported as an empty set, which means redraw everything.
    EXPECT_EQ(redrawn, u"*");
    model.setSelectedIDs({ a.id });
    model.sort(int(ID::title), Qt::DescendingOrder);
    // After the descending title sort, B's row comes first, and both of A's rows stay selected.
    EXPECT_EQ(states(), u"iss");
    model.setTracks({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(0, 0).isValid());
}

} // namespace
} // namespace kivo
