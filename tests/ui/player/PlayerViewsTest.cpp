/*
 * Tests the player widgets with real painting, layout and Qt signals, using the scripted engines
 * and a manual artwork cache. Some tests measure the grabbed image of the play/pause spinner or
 * count delegate size measurements. Others follow which artwork loads are requested and which late
 * ones are dropped. Mouse events drive the compact seek view. shownToolTip renders tooltips the
 * way Qt decides between rich and plain text, to check that song text with markup or ampersands
 * shows as typed.
 */
#include "PlayerFakes.h"
#include "engines/artwork/ArtworkCache.h"
#include "engines/library/MetadataEngineImpl.h"
#include "ui/player/CompactWaveformSeekView.h"
#include "ui/player/NowPlayingMetadataDetailsView.h"
#include "ui/player/NowPlayingPanelView.h"
#include "ui/player/PlayerIssueBanner.h"
#include "ui/player/PlayerTrackInfoView.h"
#include "ui/player/PlayerTransportControls.h"
#include "ui/player/QueueView.h"

#include <QBuffer>
#include <QLabel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace kivo::test {
namespace {

// WCAG's relative luminance of an opaque colour.
double luminance(QRgb pixel)
{
    // sRGB channel decoding: values up to 0.04045 scale linearly, and higher ones follow the 2.4
    // power curve.
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Weights for red, green and blue in relative luminance, which ranges from 0 (black) to 1
    // (white).
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel))
        + 0.0722 * channel(qBlue(pixel));
}

TEST(PlayPauseButton, EveryTickOfTheBufferingSpinnerStandsOutThreeToOneAgainstTheButton)
{
    PlayPauseButton button;
    // Buffering: the button takes no press and shows the spinner.
    button.setAvailable(false);
    button.setState(u"play.fill"_s, true);
    // The image is read in widget pixels, with the centre at half the width and height.
    const QImage shown = button.grab().toImage();
    const QPointF centre = QRectF(button.rect()).center();
    // The button's amber between the spinner and its rim, and, in each of
    // the twelve ticks' directions, the darkest pixel of the spinner.
    QList<double> fill;
    QList<double> ticks(12, 1.0);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QPointF offset = QPointF(x + 0.5, y + 0.5) - centre;
            const double radius = std::hypot(offset.x(), offset.y());
            const double lum = luminance(shown.pixel(x, y));
            // Radii 11–14 sample the button fill between spinner and rim. Radii 3.5–8 sample the
            // spinner ticks.
            if (radius >= 11 && radius <= 14) {
                fill << lum;
            } else if (radius >= 3.5 && radius <= 8) {
                // atan2(x, −y) measures clockwise from twelve o'clock because y grows downward. A
                // pixel due right gives 90°, and (90+360)/30 = 15, so tick 3. Adding 360 keeps the
                // index positive for left-side angles.
                const double degrees = std::atan2(offset.x(), -offset.y()) * 180 / std::numbers::pi;
                const int tick = int(std::lround((degrees + 360) / 30)) % 12;
                ticks[tick] = std::min(ticks[tick], lum);
            }
        }
    }
    // The median of the ring is taken so antialiased edge pixels don't decide the fill colour.
    std::sort(fill.begin(), fill.end());
    const double amber = fill[fill.size() / 2];
    QStringList faint;
    for (int tick = 0; tick < 12; ++tick) {
        // Contrast ratio is (lighter + 0.05)/(darker + 0.05). The amber is taken as the lighter
        // side, and each tick's darkest pixel is its strongest.
        const double ratio = (amber + 0.05) / (ticks[tick] + 0.05);
        if (ratio < 3) {
            faint << u"%1: %2"_s.arg(tick).arg(ratio, 0, 'f', 2);
        }
    }
    // Comparing the list of faint ticks with "" makes a failure name each tick and its ratio.
    EXPECT_EQ(faint.join(u", "_s).toStdString(), "");
}

TEST(PlayerTrackInfoView, ShowsTextsAndOnlyTheCurrentSongsArtwork)
{
    ManualArtworkCache artwork;
    PlayerTrackInfoView info(artwork);
    info.resize(300, 58);
    // Markup in a title must show literally, and an empty artist is shown as Unknown Artist.
    Track first = song(u"<img src=x>"_s);
    first.artist = u""_s;
    const Track second = song(u"Second"_s);

    info.setTrack(first, PlaybackState::paused);
    EXPECT_EQ(info.title(), u"<img src=x>");
    EXPECT_EQ(info.findChild<QLabel*>(u"player.artist"_s)->text(), u"Unknown Artist");
    EXPECT_EQ(info.status(), u"READY TO RESUME");
    // The same song only updates the status line and requests no second artwork load.
    info.setTrack(first, PlaybackState::playing); // same song: no new load
    EXPECT_EQ(info.status(), u"NOW PLAYING");
    ASSERT_EQ(artwork.loads.size(), 1);

    info.setTrack(second, PlaybackState::playing);
    // Load 0 belongs to the first song, which is no longer shown, so its image is ignored.
    artwork.finish(0, png(Qt::red)); // the first song's artwork arrives late: dropped
    EXPECT_TRUE(info.artworkImage().isNull());
    artwork.finish(1, png(Qt::blue));
    ASSERT_FALSE(info.artworkImage().isNull());
    EXPECT_EQ(info.artworkImage().pixelColor(0, 0), QColor(Qt::blue));
}

TEST(QueueView, AsksArtworkOnlyForTheRowsInViewAndForRowsScrolledTo)
{
    ScriptedQueueEngine queue;
    queue.current = song(u"Now"_s);
    // Maps track ids to titles, so requested loads can be read as titles.
    QHash<QUuid, QString> titles { { queue.current->id, queue.current->title } };
    for (int i = 0; i < 1000; ++i) {
        queue.upcomingList.append(song(QString::number(i)));
        titles.insert(queue.upcomingList.last().id, queue.upcomingList.last().title);
    }
    ManualArtworkCache artwork;
    QueueView view(queue, artwork);
    view.resize(390, 480);
    view.show();
    // Several event-loop passes let queued layout and the artwork requests it triggers run.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    };
    const auto asked = [&] {
        QStringList titlesAsked;
        for (const auto& load : std::as_const(artwork.loads)) {
            titlesAsked << titles.value(load->trackID);
        }
        return titlesAsked;
    };
    settle();
    EXPECT_TRUE(asked().contains(u"Now"_s));
    EXPECT_TRUE(asked().contains(u"0"_s));
    // Requests cover only rows in view, far fewer than the 1001 rows.
    EXPECT_LT(asked().size(), 50);

    view.list().scrollToBottom();
    settle();
    EXPECT_TRUE(asked().contains(u"999"_s));
    EXPECT_FALSE(asked().contains(u"500"_s));

    // A song moved into view asks then; one asked already is not asked again.
    queue.upcomingList.move(500, 999);
    queue.publishLists();
    settle();
    EXPECT_EQ(asked().count(u"500"_s), 1);
    EXPECT_EQ(asked().count(u"999"_s), 1);
}

// Counts the rows the list measures; draws as the panel's own delegate.
class MeasuredRows : public QStyledItemDelegate {
public:
    // Wraps the list's delegate, forwarding painting and size hints while counting each size
    // measurement.
    explicit MeasuredRows(QAbstractItemDelegate& drawer)
        : m_drawer(drawer)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++measured;
        return m_drawer.sizeHint(option, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        m_drawer.paint(painter, option, index);
    }
    // mutable because sizeHint is const.
    mutable int measured = 0;

private:
    QAbstractItemDelegate& m_drawer;
};

TEST(QueueView, ASongChangeInALibrarySizedQueueLaysOutNoRowAgain)
{
    ScriptedQueueEngine queue;
    queue.current = song(u"Now"_s);
    // 200,000 upcoming songs, so measuring every row again would be obvious.
    for (int i = 0; i < 200000; ++i) {
        queue.upcomingList.append(song(QString::number(i)));
    }
    ManualArtworkCache artwork;
    QueueView view(queue, artwork);
    QListView& list = view.list();
    MeasuredRows rows(*list.itemDelegate());
    list.setItemDelegate(&rows);
    view.resize(390, 360);
    view.show();
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    };
    settle();
    // Row 3 is song "2". The selection must follow that song when rows shift.
    list.setCurrentIndex(list.model()->index(3, 0));
    // The count is reset so only measurements caused by the song change are counted.
    rows.measured = 0;

    queue.historyList.append(*queue.current);
    queue.current = queue.upcomingList.takeFirst();
    queue.publishLists();
    settle();
    // The song change moves rows without a single size measurement.
    EXPECT_EQ(rows.measured, 0);
    EXPECT_EQ(list.currentIndex().data().toString(), u"2"_s);
    // Rows follow one another, a section's first one taller by its title.
    QStringList heights;
    for (int row = 0; row < 3; ++row) {
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        const QRect next = list.visualRect(list.model()->index(row + 1, 0));
        heights << QString::number(rect.height());
        EXPECT_EQ(next.top(), rect.bottom() + 1) << row;
    }
    // Rows 0 and 1 each open a section (NOW PLAYING and UPCOMING) and are 24 taller than a plain
    // row.
    EXPECT_EQ(heights.join(u' '), u"72 72 48"_s);
    // Every row still has its place, the song played last at the very end.
    const QModelIndex last = list.model()->index(list.model()->rowCount() - 1, 0);
    list.scrollToBottom();
    // The last row is still hit where it is drawn, so the positions past all 200,000 rows were
    // kept.
    EXPECT_EQ(list.indexAt(list.visualRect(last).center()), last);
    EXPECT_EQ(last.data().toString(), u"Now"_s);
}

TEST(CompactWaveformSeekView, ClickSeeksAndDragShowsTheBubbleUntilRelease)
{
    QWidget parent;
    CompactWaveformSeekView bar(&parent);
    bar.resize(200, 28);
    bar.setDuration(200);
    QList<double> seeks;
    bar.setOnSeek([&seeks](double seconds) { seeks.append(seconds); });
    // x = 100 on a 200-wide bar is fraction 0.5, so 100 s of 200, spoken as 1:40.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 14));
    EXPECT_EQ(bar.scrubProgress(), 0.5);
    EXPECT_EQ(bar.accessibleValue(), u"1:40");
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(100, 14));
    EXPECT_FALSE(bar.scrubProgress());
    // The press and the release each send a seek of 100 s.
    EXPECT_EQ(seeks, (QList<double> { 100, 100 }));

    PlayerIssueBanner banner;
    // A 400-character message must not widen the card past its maximum.
    banner.setMessage(QString(400, u'x'));
    EXPECT_LE(banner.width(), PlayerIssueBanner::maximumCardWidth);
}

// The text a tooltip shows, decided as Qt's tooltips decide it.
QString shownToolTip(const QWidget& widget)
{
    const QString tip = widget.toolTip();
    QTextDocument document;
    // Qt shows a tooltip as rich text when mightBeRichText says so, so a title's markup must
    // survive that check.
    Qt::mightBeRichText(tip) ? document.setHtml(tip) : document.setPlainText(tip);
    return document.toPlainText();
}

TEST(PlayerToolTips, SongTextsShowAsTyped)
{
    // Ampersands, quotes, double spaces and tags test that nothing is read as markup or mnemonics.
    const QString title = u"AC/DC &  \"Friends\" <b>Live</b>"_s;
    const QString artist = u"Tom & Jerry's <i>Band</i>, a name far too long for the panel"_s;
    Track track = song(title);
    track.artist = artist;
    track.setAlbumArtist(u"<img src=x> & co"_s);

    ManualArtworkCache artwork;
    PlayerTrackInfoView info(artwork);
    info.resize(300, 58);
    info.setTrack(track, PlaybackState::playing);
    EXPECT_EQ(shownToolTip(*info.findChild<QLabel*>(u"player.title"_s)), title);

    PlayerIssueBanner banner;
    banner.setMessage(u"\u201C"_s + title + u"\u201D couldn't be played."_s);
    EXPECT_EQ(shownToolTip(*banner.findChild<QLabel*>(u"player.issueMessage"_s)),
        u"\u201C"_s + title + u"\u201D couldn't be played."_s);

    ScriptedAudioEngine audio;
    audio.current = track;
    ScriptedLibraryEngine library;
    TavrenMetadataEngine metadata;
    // The panel is built from the audio, library, artwork and metadata engines.
    NowPlayingPanelView panel({ audio, library, artwork, metadata });
    panel.resize(260, 900);
    panel.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(panel.title(), title);
    EXPECT_EQ(shownToolTip(*panel.findChild<QLabel*>(u"nowPlaying.title"_s)), title);
    EXPECT_EQ(shownToolTip(*panel.findChild<QLabel*>(u"nowPlaying.artist"_s)), artist);
    QStringList detailTips;
    // Only detail labels with a tooltip are collected. The album artist must be among them, shown
    // as typed.
    for (const QLabel* label : panel.details().findChildren<QLabel*>()) {
        if (!label->toolTip().isEmpty()) {
            detailTips << shownToolTip(*label);
        }
    }
    EXPECT_TRUE(detailTips.contains(u"<img src=x> & co"_s))
        << detailTips.join(u" | ").toStdString();
}

} // namespace
} // namespace kivo::test
