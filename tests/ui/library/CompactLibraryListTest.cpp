/*
 * Drives the compact library list through its presenter, model, delegate, header and view against
 * scripted library and queue engines. Each fixture publishes four songs out of id order, two of
 * them sharing the title "Amber", and pins the date text so cells do not depend on the clock. The
 * helper methods turn the model's state into short strings (display order, one look per row, the
 * sorted column's chevron), so each test can compare the list in a single line. The tests cover
 * cell texts, sorting, selection, playback from a row, widget input, and the contrast of an absent
 * value's dash.
 */
#include "LibraryFakes.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonPalette.h"
#include "ui/library/CompactLibraryListColumns.h"
#include "ui/library/CompactLibraryListDelegate.h"
#include "ui/library/CompactLibraryListHeader.h"
#include "ui/library/CompactLibraryListPresenter.h"
#include "ui/library/CompactLibraryListView.h"

#include "support/ModelChecks.h"
#include <QFontMetricsF>
#include <QListView>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo::test {
namespace {

class CompactLibraryListTest : public testing::Test {
protected:
    // Titles are published out of id order, and the two "Amber"s test how ties are ordered.
    CompactLibraryListTest()
    {
        library.publish(
            { song(3, u"Cedar"_s), song(1, u"Amber"_s), song(2, u"Birch"_s), song(4, u"Amber"_s) });
        presenter.model().setDateText([](const Date&) { return u"Jan 1, 2026"_s; });
    }

    // Titles in display order, with the id's number for equal titles.
    QString titles()
    {
        QStringList names;
        for (const Track& track : presenter.model().displayedTracks()) {
            // The low byte of the id's data1 tells equal titles apart: song 1 "Amber" reads
            // "Amber1".
            names.append(track.title + QString::number(track.id.data1 & 0xff));
        }
        return names.join(u' ');
    }

    // One letter per row: s selected, c current, - striped, . plain.
    QString looks()
    {
        CompactLibraryListModel& model = presenter.model();
        QString result;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            QString look;
            // A row can be both selected and current ("sc"). Striped or plain is shown only when
            // it is neither.
            if (index.data(CompactLibraryListModel::IsSelectedRole).toBool()) {
                look += u's';
            }
            if (index.data(CompactLibraryListModel::IsCurrentRole).toBool()) {
                look += u'c';
            }
            if (look.isEmpty()) {
                look
                    = index.data(CompactLibraryListModel::IsStripedRole).toBool() ? u"-"_s : u"."_s;
            }
            result += (row ? u" "_s : QString()) + look;
        }
        return result;
    }

    QString header()
    {
        CompactLibraryListModel& model = presenter.model();
        QStringList active;
        for (int column = 0; column < model.columnCount(); ++column) {
            const QString symbol
                = model.headerData(column, Qt::Horizontal, CompactLibraryListModel::SymbolNameRole)
                      .toString();
            // Only the sorted column carries a symbol, so this yields one entry, such as "TITLE
            // chevron.up".
            if (!symbol.isEmpty()) {
                active.append(model.headerData(column, Qt::Horizontal).toString() + u' ' + symbol);
            }
        }
        return active.join(u',');
    }

    ScriptedLibraryEngine library;
    ScriptedQueueEngine queue;
    // The engines are declared before the presenter, so member order constructs them first.
    CompactLibraryListPresenter presenter { library, queue };
};

TEST_F(CompactLibraryListTest, CellTextsFollowTheColumnTable)
{
    Track full = song(9, u"Night Drive"_s, u"flac"_s);
    full.artist = u"Ada"_s;
    full.album = u"Harbour"_s;
    full.setAlbumArtist(u"Ada & Co"_s);
    full.genre = u"Jazz"_s;
    full.year = 2021;
    full.trackNumber = 7;
    full.duration = 3725;
    full.bitrate = 0;
    full.sampleRate = 48000;
    Track bare = song(8, u"Take"_s, u""_s);
    bare.fileURL = QUrl::fromLocalFile(u"/music/take"_s);
    bare.dateAdded.reset();
    bare.sampleRate = 44100;
    library.publish({ full, bare });

    const auto row = [&](int r) {
        QStringList cells;
        // Joins the twelve column texts with '|', then appends the first column's subtitle.
        for (int c = 0; c < 12; ++c) {
            cells.append(presenter.model().index(r, c).data().toString());
        }
        return cells.join(u'|') + u" / "_s
            + presenter.model().index(r, 0).data(CompactLibraryListModel::SubtitleRole).toString();
    };
    // A duration of 3725 s reads 1:02:05 (3600 + 120 + 5). A zero bitrate still shows as "0k", and
    // the subtitle is the artist.
    EXPECT_EQ(row(0),
        u"Night Drive|Ada|Harbour|Ada & Co|Jazz|2021|7|1:02:05|0k|48.0kHz|FLAC|Jan 1, 2026 / Ada");
    // Absent fields show an em dash, but an empty format leaves the cell empty.
    EXPECT_EQ(row(1), u"Take|—|—|—|—|—|—|3:20|—|44.1kHz||— / —");

    QStringList headers;
    for (int c = 0; c < 12; ++c) {
        headers.append(presenter.model().headerData(c, Qt::Horizontal).toString());
    }
    EXPECT_EQ(headers.join(u'|'),
        u"TITLE|ARTIST|ALBUM|ALBUM ARTIST|GENRE|YEAR|TRACK #|DURATION|BITRATE|SAMPLE RATE|FORMAT|"
        "DATE ADDED");
}

TEST_F(CompactLibraryListTest, HeadersToggleTheOrderAndTiesKeepIdOrderBothWays)
{
    // The checker is kept alive so it watches the model through every change below.
    const auto tester = test::checkModel(&presenter.model());
    // The default order is ascending by title, with equal titles in id order.
    EXPECT_EQ(titles(), u"Amber1 Amber4 Birch2 Cedar3");
    EXPECT_EQ(header(), u"TITLE chevron.up");

    // Sorting by the current field again reverses it, but the two Ambers stay in id order (1 then
    // 4).
    presenter.sortBy(TrackSortField::title);
    EXPECT_EQ(titles(), u"Cedar3 Birch2 Amber1 Amber4");
    EXPECT_EQ(header(), u"TITLE chevron.down");

    // A new field starts ascending. Every format is equal, so the rows fall in id order.
    presenter.sortBy(TrackSortField::format); // all "mp3": id order, ascending
    EXPECT_EQ(titles(), u"Amber1 Birch2 Cedar3 Amber4");
    EXPECT_EQ(header(), u"FORMAT chevron.up");
    presenter.sortBy(TrackSortField::format);
    EXPECT_EQ(titles(), u"Amber1 Birch2 Cedar3 Amber4");
    EXPECT_EQ(header(), u"FORMAT chevron.down");

    // Publishing nothing still lets the sort field change, with zero rows.
    library.publish({}); // an empty list still sorts
    presenter.sortBy(TrackSortField::year);
    EXPECT_EQ(presenter.model().rowCount(), 0);
    EXPECT_EQ(header(), u"YEAR chevron.up");
}

TEST_F(CompactLibraryListTest, ClicksReplaceTheSelectionAndTheCurrentSongIsMarked)
{
    // Nothing is selected yet; every other row is striped.
    EXPECT_EQ(looks(), u". - . -");
    // Selecting a row replaces the previous selection rather than adding to it.
    presenter.select(1);
    EXPECT_EQ(looks(), u". s . -");
    presenter.select(2);
    EXPECT_EQ(looks(), u". - s -");

    // The first published track, Cedar, is shown last in title order.
    queue.setCurrent(library.tracks[0]); // Cedar, shown last
    EXPECT_EQ(looks(), u". - s c");
    queue.setCurrent(std::nullopt);
    EXPECT_EQ(looks(), u". - s -");
}

TEST_F(CompactLibraryListTest, DoubleClickPlaysTheListAsDisplayedFromThatRow)
{
    presenter.sortBy(TrackSortField::title);
    presenter.play(2);
    // A row beyond the list plays nothing, so exactly one play is recorded. It holds the displayed
    // list and the start row.
    presenter.play(99);
    ASSERT_EQ(queue.plays.size(), 1);
    QStringList played;
    for (const Track& track : queue.plays[0].first) {
        played.append(track.title);
    }
    EXPECT_EQ(played.join(u' '), u"Cedar Birch Amber Amber");
    EXPECT_EQ(queue.plays[0].second, 2);
}

TEST_F(CompactLibraryListTest, TheWidgetForwardsHeaderClicksAndDoubleClicks)
{
    CompactLibraryListView view(presenter);
    view.resize(1320, 400);
    view.show();
    QCoreApplication::processEvents(); // lays the rows out
    // The header's width gives each column an (x, width) span; the click lands at the centre of
    // the year column.
    const auto spans = compactlist::columnSpans(view.header()->width());
    const auto year = spans[qsizetype(TrackSortField::year)];
    QTest::mouseClick(view.header(), Qt::LeftButton, {},
        QPoint(int(year.first + year.second / 2), view.header()->height() / 2));
    EXPECT_EQ(header(), u"YEAR chevron.up");

    const QRect second = view.list()->visualRect(presenter.model().index(1, 0));
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, second.center());
    // A click selects row 1, and the double click plays from it.
    QTest::mouseDClick(view.list()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(looks(), u". s . -");
    ASSERT_EQ(queue.plays.size(), 1);
    EXPECT_EQ(queue.plays[0].second, 1);
}

// The contrast of `colour` laid over `background`, as WCAG measures it.
double contrast(QColor colour, QColor background)
{
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const double a = luminance(colour), b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST_F(CompactLibraryListTest, AnAbsentValuesDashReadsAtFourAndAHalfToOneInEveryColumn)
{
    applyEonAppearance();
    Track bare = song(8, u"Take"_s);
    bare.dateAdded.reset();
    library.publish({ bare, song(9, u"Other"_s) });
    const QModelIndex row = presenter.model().index(0, 0);
    ASSERT_FALSE(row.data(CompactLibraryListModel::IsSelectedRole).toBool());

    const int width = 1320;
    QImage image(width, compactlist::rowHeight, QImage::Format_ARGB32);
    image.fill(eonCanvas());
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    // One row is painted straight into a canvas-coloured image through the delegate, with no view
    // involved.
    CompactLibraryListDelegate().paint(&painter, option, row);
    painter.end();

    const QList<std::pair<double, double>> spans = compactlist::columnSpans(width);
    for (const CompactLibraryListColumn& column : compactlist::columns()) {
        // Only the columns whose text counts as missing are measured.
        if (!compactlist::isMissing(
                presenter.model().index(0, int(column.field)).data().toString())) {
            continue;
        }
        SCOPED_TRACE(QString::fromUtf16(column.header).toStdString());
        const auto [x, w] = spans[qsizetype(column.field)];
        // Starting at 1, the lowest possible ratio, then taking the best pixel in the column,
        // means one dash pixel at 4.5:1 passes.
        double best = 1;
        for (int px = int(x); px < int(x + w); ++px) {
            for (int py = 0; py < image.height(); ++py) {
                best = std::max(best, contrast(image.pixelColor(px, py), eonCanvas()));
            }
        }
        EXPECT_GE(best, 4.5);
    }
}

} // namespace
} // namespace kivo::test

namespace kivo {

// Titles whose cells meet stand further apart than the words within a title
// ("TRACK #" "DURATION", not "TRACK # DURATION").
TEST(CompactLibraryListHeaderTest, NeighbouringTitlesStandFurtherApartThanTheirWords)
{
    // Sorted by title, none of these columns draws a chevron.
    const TrackSortOrder byTitle { TrackSortField::title, true };
    for (const TrackSortField field : { TrackSortField::trackNumber, TrackSortField::duration,
             TrackSortField::bitrate, TrackSortField::sampleRate, TrackSortField::format }) {
        const CompactLibraryListColumn& column = compactlist::column(field);
        const EonSortLabel label
            = CompactLibraryListHeader::columnLabel(field, column.width, byTitle);
        const QFontMetricsF metrics(label.font);
        // Measures a space's width as the difference between "A A" and "AA".
        const double wordGap
            = metrics.horizontalAdvance(u"A A"_s) - metrics.horizontalAdvance(u"AA"_s);
        // A centred label has half the spare width on each side; any other alignment puts all of
        // it before the label.
        const double before = (column.alignment & Qt::AlignHCenter)
            ? (column.width - label.width()) / 2
            : column.width - label.width();
        EXPECT_GE(before, 2 * wordGap) << QString::fromUtf16(column.header).toStdString();
    }
}

TEST(CompactLibraryListHeaderTest, EverySortedTitleAndItsChevronFitItsColumn)
{
    // The title column takes what is left; 300 is a narrow window's share.
    for (const CompactLibraryListColumn& column : compactlist::columns()) {
        // A width of zero or less marks the title column, which is given 300.
        const double width = column.width > 0 ? column.width : 300;
        for (const bool ascending : { true, false }) {
            const EonSortLabel label = CompactLibraryListHeader::columnLabel(
                column.field, width, { column.field, ascending });
            const QString header = QString::fromUtf16(column.header);
            EXPECT_EQ(label.text, header) << header.toStdString();
            // The title and its chevron, plus the label gap, must fit within the column's width.
            EXPECT_LE(label.width(), width - CompactLibraryListHeader::labelGap)
                << header.toStdString();
        }
    }
}

} // namespace kivo
