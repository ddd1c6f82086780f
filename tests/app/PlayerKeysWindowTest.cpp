// The player bar and the queue panel from the keyboard alone, on the real
// window: keys go to the focused control through the window's shortcuts.
#include "AppOnTempFolder.h"
#include "app/MainLayoutView.h"
#include "app/MainWindow.h"
#include "engines/library/LibraryEngine.h"
#include "engines/playback/AudioEngine.h"
#include "engines/playback/QueueEngine.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonIconButton.h"
#include "ui/eon/EonMetrics.h"
#include "ui/player/BottomPlayerView.h"
#include "ui/player/PlayerRepeatButton.h"
#include "ui/player/PlayerTransportControls.h"
#include "ui/player/QueueView.h"
#include "ui/songtable/TrackFavoriteButton.h"

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

// What a screen reader reads of a control: its role, and whether it is checked.
QString heard(QWidget& control)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&control);
    return u"%1 %2 %3"_s.arg(node->role() == QAccessible::CheckBox ? u"check box"_s : u"other"_s,
        node->text(QAccessible::Name), node->state().checked ? u"checked"_s : u"not checked"_s);
}

class PlayerKeysWindowTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        applyEonAppearance();
        app = test::startAppIn(dir.path());
        ASSERT_TRUE(test::importTones(
            *app, dir.path(), { u"Aria"_s, u"Bolero"_s, u"Canon"_s, u"Dirge"_s }, 0.5));
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QList<Track> songs = app->container().libraryEngine().allTracks();
        std::sort(songs.begin(), songs.end(),
            [](const Track& a, const Track& b) { return a.title < b.title; });
        queue().playNow(songs, 0);
        KIVO_WAIT_TRUE(queue().currentTrack());
    }

    MainWindow& window() const { return app->mainWindow(); }
    BottomPlayerView& bar() const { return window().layoutView().bottomPlayer(); }
    QueueEngine& queue() const { return app->container().queueEngine(); }
    QString now() const
    {
        return queue().currentTrack() ? queue().currentTrack()->title : QString();
    }
    QString upcoming() const
    {
        QStringList titles;
        for (const Track& track : queue().upcoming()) {
            titles << track.title;
        }
        return titles.join(u' ');
    }
    // Where a real key press goes: the focused control, else the window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window(), Qt::Key(key), modifiers);
    }
    QListView& openQueueByKeys();
    // Gives `widget` the focus as Tab would, so its ring shows.
    void tabInto(QWidget& widget)
    {
        widget.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(widget.hasFocus());
    }

    std::unique_ptr<TavrenMediaStudioApp> app;
};

TEST_F(PlayerKeysWindowTest, ArrowsOnAFocusedButtonMoveTheFocusAndLeaveTheSong)
{
    PlayerTransportControls& transport = *bar().findChild<PlayerTransportControls*>();
    for (QAbstractButton* button :
        std::initializer_list<QAbstractButton*> {
            &transport.shuffleButton(), &transport.playPauseButton(), &transport.repeatButton() }) {
        tabInto(*button);
        press(Qt::Key_Left);
        EXPECT_EQ(now(), u"Aria"_s) << qPrintable(button->objectName());
        EXPECT_NE(QApplication::focusWidget(), button) << qPrintable(button->objectName());
        press(Qt::Key_Right);
        EXPECT_EQ(now(), u"Aria"_s) << qPrintable(button->objectName());
        EXPECT_EQ(QApplication::focusWidget(), button) << qPrintable(button->objectName());
    }
}

TEST_F(PlayerKeysWindowTest, PlayPauseKeepsTheFocusWhileTheNextSongLoads)
{
    PlayPauseButton& playPause = bar().findChild<PlayerTransportControls*>()->playPauseButton();
    AudioEngine& audio = app->container().audioEngine();
    audio.pause(); // so that no song ends by itself meanwhile
    tabInto(playPause);
    QStringList whileLoading;
    QObject::connect(&audio, &AudioEngine::playbackStateChanged, &playPause, [&](PlaybackState s) {
        if (s == PlaybackState::buffering) {
            whileLoading << u"%1 %2"_s.arg(
                QApplication::focusWidget() == &playPause ? u"kept"_s : u"lost"_s,
                QAccessible::queryAccessibleInterface(&playPause)->state().disabled ? u"disabled"_s
                                                                                    : u"enabled"_s);
        }
    });
    queue().advanceToNext();
    KIVO_WAIT_EQ(now(), u"Bolero"_s);
    // Heard as disabled while the song loads, yet the focus stays: the next
    // Space plays Bolero rather than skipping it.
    EXPECT_EQ(whileLoading.join(u','), u"kept disabled"_s);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&playPause)->state().disabled);
    EXPECT_TRUE(EonFocusRing::isShown(playPause));
    const bool wasPlaying = audio.playbackState() == PlaybackState::playing;
    press(Qt::Key_Space);
    EXPECT_EQ(now(), u"Bolero"_s);
    EXPECT_EQ(audio.playbackState() == PlaybackState::playing, !wasPlaying);
}

TEST_F(PlayerKeysWindowTest, OnOffButtonsAreHeardCheckedAndHeartsKeepTheFocus)
{
    PlayerTransportControls& transport = *bar().findChild<PlayerTransportControls*>();
    EonIconButton& shuffle = transport.shuffleButton();
    tabInto(shuffle);
    press(Qt::Key_Space);
    EXPECT_EQ(heard(shuffle), u"check box Shuffle checked"_s);
    press(Qt::Key_Space);
    EXPECT_EQ(heard(shuffle), u"check box Shuffle not checked"_s);

    // Repeat is checked while it repeats; its name says which of the three.
    PlayerRepeatButton& repeat = transport.repeatButton();
    tabInto(repeat);
    QStringList said;
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Space);
        said << heard(repeat);
    }
    EXPECT_EQ(said.join(u','),
        u"check box Repeat All checked,check box Repeat One checked,"
        "check box Repeat Off not checked"_s);
    // A screen reader's own toggle goes through the engine as a press does.
    QAccessible::queryAccessibleInterface(&repeat)->actionInterface()->doAction(
        QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(queue().repeatMode(), RepeatMode::all);
    EXPECT_EQ(heard(repeat), u"check box Repeat All checked"_s);

    // A heart pressed from the keyboard keeps the focus and its ring while
    // the change is saved, and Tab goes on to the control after it.
    QList<EonIconButton*> hearts { bar().favoriteButton().button() };
    if (auto* panelHeart = window().findChild<TrackFavoriteButton*>(u"nowPlaying.favorite"_s)) {
        hearts << panelHeart->button();
    }
    for (EonIconButton* heart : std::as_const(hearts)) {
        ASSERT_TRUE(heart->isVisible()) << qPrintable(heart->parent()->objectName());
        tabInto(*heart);
        const bool was = heart->isChecked();
        press(Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), heart);
        EXPECT_TRUE(EonFocusRing::isShown(*heart));
        KIVO_WAIT_EQ(QAccessible::queryAccessibleInterface(heart)->state().checked, !was);
        // Saved before the window goes.
        KIVO_WAIT_TRUE(
            !static_cast<TrackFavoriteButton*>(heart->parentWidget())->isSpinnerVisible());
        press(Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        // The next control of the same region, not the sidebar's first list.
        MainLayoutView& layout = window().layoutView();
        QWidget& region = layout.playerBarRegion().isAncestorOf(heart) ? layout.playerBarRegion()
                                                                       : layout.inspectorRegion();
        EXPECT_TRUE(region.isAncestorOf(next)) << qPrintable(next->objectName());
    }
}

TEST_F(PlayerKeysWindowTest, TheQueueListsSongsAndMovesAndRemovesThemByKeys)
{
    bar().queueToggle().setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    QueueView* panel = bar().queuePanel();
    ASSERT_TRUE(panel);
    QListView& list = panel->list();
    KIVO_WAIT_TRUE(list.hasFocus());
    // Three songs to come and the one playing: four rows, no section rows.
    EXPECT_EQ(list.model()->rowCount(), 4);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&list)->childCount(), 4);
    EXPECT_EQ(list.model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
        u"Now playing: Aria, Unknown Artist"_s);
    // The list shows the ring when Tab reaches it; Shift+Tab reaches Clear.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &panel->clearButton());
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &list);
    EXPECT_TRUE(EonFocusRing::isShown(list));

    // Alt+Down and Alt+Up move the song the keys are on, which stays current.
    press(Qt::Key_Home);
    press(Qt::Key_Down); // Bolero
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(upcoming(), u"Canon Bolero Dirge"_s);
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(upcoming(), u"Canon Dirge Bolero"_s);
    press(Qt::Key_Down, Qt::AltModifier); // already last
    press(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(upcoming(), u"Canon Bolero Dirge"_s);
    EXPECT_EQ(list.currentIndex().data().toString(), u"Bolero"_s);
    EXPECT_EQ(now(), u"Aria"_s);

    // Delete marks the song that took the removed one's place, or the one
    // before at the end.
    press(Qt::Key_Delete);
    EXPECT_EQ(upcoming(), u"Canon Dirge"_s);
    EXPECT_EQ(list.currentIndex().data().toString(), u"Dirge"_s);
    EXPECT_TRUE(list.selectionModel()->isSelected(list.currentIndex()));
    press(Qt::Key_Delete);
    EXPECT_EQ(upcoming(), u"Canon"_s);
    EXPECT_EQ(list.currentIndex().data().toString(), u"Canon"_s);
    EXPECT_TRUE(list.selectionModel()->isSelected(list.currentIndex()));
}

TEST_F(PlayerKeysWindowTest, QueueKeysAtTheEdgesMoveNothingAndMarkAnUpcomingSong)
{
    // Aria played, Bolero playing, Canon, Dirge and Aria again to come.
    queue().advanceToNext();
    KIVO_WAIT_EQ(now(), u"Bolero"_s);
    queue().playLast({ queue().history().constFirst() });
    bar().queueToggle().setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(bar().queuePanel());
    QListView& list = bar().queuePanel()->list();
    KIVO_WAIT_TRUE(list.hasFocus());
    const auto state = [&] {
        return u"%1 | %2 | keys on %3"_s.arg(
            now(), upcoming(), list.currentIndex().data().toString());
    };

    // Alt+Up and Alt+Down on the playing song, and Alt+Up on the first song
    // to come, change nothing.
    press(Qt::Key_Home);
    press(Qt::Key_Up, Qt::AltModifier);
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(state(), u"Bolero | Canon Dirge Aria | keys on Bolero"_s);
    press(Qt::Key_Down);
    press(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(state(), u"Bolero | Canon Dirge Aria | keys on Canon"_s);

    // A move is heard with where the song went.
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(state(), u"Bolero | Dirge Canon Aria | keys on Canon"_s);
    EXPECT_EQ(
        list.currentIndex().data(Qt::AccessibleDescriptionRole).toString(), u"Upcoming, 2 of 3"_s);

    // Delete on the last song to come, with the played song below it, marks
    // the song to come before it, not the first one to come.
    press(Qt::Key_Down);
    press(Qt::Key_Delete);
    EXPECT_EQ(state(), u"Bolero | Dirge Canon | keys on Canon"_s);
    EXPECT_TRUE(list.selectionModel()->isSelected(list.currentIndex()));
}

// The queue panel opened by keys, its list to be focused; no song ends by itself.
QListView& PlayerKeysWindowTest::openQueueByKeys()
{
    app->container().audioEngine().pause();
    bar().queueToggle().setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    return bar().queuePanel()->list();
}

TEST_F(PlayerKeysWindowTest, ASongChangeLeavesTheKeysOnTheQueueRowTheyWereOn)
{
    QListView& list = openQueueByKeys();
    KIVO_WAIT_TRUE(list.hasFocus());
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    press(Qt::Key_Down); // Canon
    queue().advanceToNext();
    KIVO_WAIT_EQ(now(), u"Bolero"_s);
    EXPECT_EQ(list.currentIndex().data().toString(), u"Canon"_s);
    EXPECT_TRUE(list.selectionModel()->isSelected(list.currentIndex()));
    EXPECT_TRUE(list.hasFocus());
    // The keys go on from there, not from the top.
    press(Qt::Key_Down);
    EXPECT_EQ(list.currentIndex().data().toString(), u"Dirge"_s);
}

TEST_F(PlayerKeysWindowTest, AltDownRightAfterASongChangeMovesTheSong)
{
    QListView& list = openQueueByKeys();
    KIVO_WAIT_TRUE(list.hasFocus());
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    press(Qt::Key_Down); // Canon
    press(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(upcoming(), u"Canon Bolero Dirge"_s);
    queue().advanceToNext();
    KIVO_WAIT_EQ(now(), u"Canon"_s);
    // The keys were on Canon, which now plays: they went with it.
    EXPECT_EQ(list.currentIndex().row(), 0);
    press(Qt::Key_Down); // Bolero
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(upcoming(), u"Dirge Bolero"_s);
    EXPECT_EQ(list.currentIndex().data().toString(), u"Bolero"_s);
}

TEST_F(PlayerKeysWindowTest, TheQueueShowsOneRingAlongTheHighlightOfTheRowTheKeysAreOn)
{
    bar().queueToggle().setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(bar().queuePanel());
    QListView& list = bar().queuePanel()->list();
    KIVO_WAIT_TRUE(list.hasFocus());
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    press(Qt::Key_Down); // Canon: a row with no section title above it
    press(Qt::Key_Down, Qt::AltModifier); // marked, so its highlight shows
    ASSERT_EQ(list.currentIndex().data().toString(), u"Canon"_s);
    ASSERT_TRUE(EonFocusRing::isShown(list));
    const QImage shown = list.grab().toImage();
    const QRect row = list.visualRect(list.currentIndex()).translated(list.viewport()->pos());
    const auto ringAt = [&](QPoint point) {
        const QColor seen = shown.pixelColor(point * shown.devicePixelRatio());
        const QColor ring = EonFocusRing::colour();
        return std::abs(seen.red() - ring.red()) + std::abs(seen.green() - ring.green())
            + std::abs(seen.blue() - ring.blue())
            < 90;
    };
    // The row's ring runs along its highlight's edge, across the row and
    // clear of the panel's border...
    const int inset = eon::spaceS;
    EXPECT_TRUE(ringAt(QPoint(row.left() + inset, row.center().y())));
    EXPECT_TRUE(ringAt(QPoint(row.right() - inset, row.center().y())));
    EXPECT_TRUE(ringAt(QPoint(row.center().x(), row.top())));
    EXPECT_FALSE(ringAt(QPoint(row.left() + 1, row.center().y())));
    // ...and the list draws no ring of its own round it.
    const QRect first = list.visualRect(list.model()->index(0, 0));
    EXPECT_FALSE(ringAt(QPoint(0, first.center().y())));
    EXPECT_FALSE(ringAt(QPoint(list.width() / 2, 0)));
}

TEST_F(PlayerKeysWindowTest, AQueueDragShowsWhereTheSongWillLand)
{
    QTest::mouseClick(&bar().queueToggle(), Qt::LeftButton);
    QueueView* panel = bar().queuePanel();
    ASSERT_TRUE(panel);
    QListView& list = panel->list();
    KIVO_WAIT_TRUE(list.visualRect(list.model()->index(3, 0)).isValid());
    const QRect bolero = list.visualRect(list.model()->index(1, 0));
    const QRect dirge = list.visualRect(list.model()->index(3, 0));
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, bolero.center());
    QMouseEvent move(QEvent::MouseMove, QPointF(dirge.center() + QPoint(0, 8)),
        list.viewport()->mapToGlobal(QPointF(dirge.center() + QPoint(0, 8))), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
    // Below Dirge's middle: the line runs under Dirge.
    EXPECT_EQ(panel->dropLineY(), dirge.bottom() + 1);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, dirge.center() + QPoint(0, 8));
    EXPECT_EQ(panel->dropLineY(), std::nullopt);
    EXPECT_EQ(upcoming(), u"Canon Dirge Bolero"_s);
}

} // namespace
} // namespace kivo
