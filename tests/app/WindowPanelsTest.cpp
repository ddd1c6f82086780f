// The window's panels as they lie over one another: the queue panel over the
// inspector, the recovery banner above the content, and which of them says
// a restore error.
#include "AppOnTempFolder.h"
#include "app/MainLayoutPresenter.h"
#include "app/MainLayoutView.h"
#include "app/MainWindow.h"
#include "app/RecoveryBannerView.h"
#include "app/WorkspacePanelDivider.h"
#include "app/WorkspacePanelRevealButton.h"
#include "engines/library/LibraryEngine.h"
#include "engines/library/PlaylistEngine.h"
#include "engines/playback/QueueEngine.h"
#include "model/ErrorText.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonIconButton.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonSymbolButton.h"
#include "ui/library/NavigationDestination.h"
#include "ui/library/SongsView.h"
#include "ui/player/BottomPlayerView.h"
#include "ui/player/NowPlayingPanelView.h"
#include "ui/player/PlayerBarPresenter.h"
#include "ui/player/PlayerIssueBanner.h"
#include "ui/player/QueueView.h"
#include "ui/songtable/TrackFavoriteButton.h"
#include "ui/songtable/TrackListHeaderView.h"
#include "ui/songtable/TrackListTableView.h"
#include "ui/songtable/TrackListView.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

class WindowPanelsTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        applyEonAppearance();
        QDir().mkpath(path(u"data"_s));
    }

    MainLayoutView& start()
    {
        app = test::startAppIn(dir.path());
        EXPECT_TRUE(app->container().isBootstrapFinished());
        window().resize(1400, 800);
        window().show();
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
        return layout();
    }

    MainWindow& window() const { return app->mainWindow(); }
    QWidget* queueFrame() const
    {
        return bar().queuePanel() ? bar().queuePanel()->parentWidget() : nullptr;
    }
    MainLayoutView& layout() const { return window().layoutView(); }
    BottomPlayerView& bar() const { return layout().bottomPlayer(); }

    // Where `widget`'s middle is, in the layout.
    QPoint middleOf(const QWidget& widget) const
    {
        return layout().mapFromGlobal(widget.mapToGlobal(widget.rect().center()));
    }
    QRect rectOf(const QWidget& widget) const
    {
        return QRect(layout().mapFromGlobal(widget.mapToGlobal(QPoint())), widget.size());
    }

    // The controls Tab stops at, once round from where the focus is, whose
    // middle, or a quarter or more of them, lies under `panel` outside it:
    // their rings would be cut.
    QString hiddenStopsRound(const QWidget& panel)
    {
        QStringList hidden;
        QWidget* first = QApplication::focusWidget();
        for (int i = 0; i < 120; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == first) {
                break;
            }
            const QRect shown = rectOf(*now);
            const QRect under = shown & panel.geometry();
            const bool quarter = 4 * qint64(under.width()) * under.height()
                >= qint64(shown.width()) * shown.height();
            if ((panel.geometry().contains(middleOf(*now)) || quarter)
                && !panel.isAncestorOf(now)) {
                hidden << now->objectName();
            }
        }
        return hidden.join(u',');
    }

    std::unique_ptr<TavrenMediaStudioApp> app;
};

TEST_F(WindowPanelsTest, NoTabStopLiesUnderTheOpenQueuePanel)
{
    start();
    // Tall enough that a little less than half the inspector lies under the panel.
    window().resize(1400, 840);
    ASSERT_TRUE(test::importTones(*app, dir.path(), { u"Aria"_s, u"Bolero"_s }, 0.5));
    app->container().queueEngine().playNow(app->container().libraryEngine().allTracks(), 0);
    ASSERT_TRUE(layout().nowPlayingPanel());
    EonIconButton& heart = *layout().nowPlayingPanel()->favoriteButton().button();
    KIVO_WAIT_TRUE(heart.isVisible());
    bar().queueToggle().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&bar().queueToggle(), Qt::Key_Return);
    ASSERT_TRUE(queueFrame());
    const QRect panel = queueFrame()->geometry();
    // As the window lies: the inspector's heart and "…" under the panel.
    ASSERT_TRUE(panel.contains(rectOf(heart)));
    ASSERT_TRUE(panel.contains(rectOf(layout().nowPlayingPanel()->editButton())));

    EXPECT_EQ(hiddenStopsRound(*queueFrame()).toStdString(), "");

    // Space on the control Tab reaches from the last stop before the heart
    // acts on that control, not on the heart under the panel.
    QWidget* before = heart.previousInFocusChain();
    while (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible()
        || panel.contains(middleOf(*before))) {
        before = before->previousInFocusChain();
    }
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QWidget* reached = QApplication::focusWidget();
    ASSERT_NE(reached, &heart);
    EXPECT_FALSE(panel.contains(middleOf(*reached))) << qPrintable(reached->objectName());
    const bool wasFavourite = heart.isChecked();
    QTest::keyClick(reached, Qt::Key_Space);
    // The heart under the panel is the playing song's, as the bar's is:
    // only the bar's, seen, may change it.
    EXPECT_TRUE(heart.isChecked() == wasFavourite || reached == bar().favoriteButton().button())
        << qPrintable(reached->objectName());
    // Saved before the window goes.
    KIVO_WAIT_TRUE(!bar().favoriteButton().isSpinnerVisible()
        && !layout().nowPlayingPanel()->favoriteButton().isSpinnerVisible());

    // The inspector collapsed: its reveal tab stays clear of the panel, seen
    // with its ring, and Tab still reaches it.
    layout().presenter().collapse(WorkspacePanelSide::right);
    WorkspacePanelRevealButton& reveal = layout().revealButton(WorkspacePanelSide::right);
    KIVO_WAIT_TRUE(reveal.isVisible());
    EXPECT_FALSE(rectOf(reveal).intersects(panel));
    reveal.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(hiddenStopsRound(*queueFrame()).toStdString(), "");
    KIVO_WAIT_TRUE(reveal.hasFocus());
}

TEST_F(WindowPanelsTest, APanelCollapsedByItsOwnButtonHandsTheFocusToItsTab)
{
    start();
    // The left panel, then the right; a second Space brings the panel back
    // and leaves the other as it was.
    for (const WorkspacePanelSide side : { WorkspacePanelSide::left, WorkspacePanelSide::right }) {
        const WorkspacePanelSide other = side == WorkspacePanelSide::left
            ? WorkspacePanelSide::right
            : WorkspacePanelSide::left;
        QWidget& collapse = layout().divider(side).collapseButton();
        collapse.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&collapse, Qt::Key_Space);
        WorkspacePanelRevealButton& reveal = layout().revealButton(side);
        ASSERT_TRUE(reveal.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &reveal)
            << qPrintable(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(layout().presenter().isPanelShown(side));
        EXPECT_TRUE(layout().presenter().isPanelShown(other));
    }
}

TEST_F(WindowPanelsTest, TheBannerRowHoldsTheWholeBannerAboveTheContentAlone)
{
    start();
    const QRect inspector = rectOf(layout().inspectorRegion());
    const QRect content = rectOf(layout().contentRegion());
    app->container().setRecoveryMessage(u"Playback could not be restored: the file is gone."_s);
    RecoveryBannerView& banner = layout().banner();
    ASSERT_TRUE(banner.isVisible());
    QWidget& row = *banner.parentWidget();
    // The row is as tall as the banner and its margins, so none of it is cut.
    KIVO_WAIT_EQ(row.height(), eon::bannerTopMargin + banner.height() + eon::bannerBottomMargin);
    EXPECT_TRUE(row.rect().contains(banner.geometry()));
    // The content moves down under it; the inspector keeps its place and height.
    KIVO_WAIT_EQ(rectOf(layout().contentRegion()).top(), content.top() + row.height());
    EXPECT_EQ(rectOf(layout().inspectorRegion()), inspector);
    EXPECT_GE(rectOf(row).left(), content.left());
    EXPECT_LE(rectOf(row).right(), content.right());
}

TEST_F(WindowPanelsTest, ADamagedSessionIsPublishedButSaidOnceInTheBanner)
{
    writeFile(u"data/playback_state.json"_s, "{not json");
    start();
    QueueEngine& queue = app->container().queueEngine();
    ASSERT_TRUE(layout().banner().isVisible());
    EXPECT_TRUE(layout().banner().message().startsWith(u"Playback could not be restored: "_s));
    // The queue publishes it as its playback error; the bar leaves it out.
    EXPECT_TRUE(queue.lastPlaybackError());
    EXPECT_EQ(bar().presenter().issueMessage(), std::nullopt);
    EXPECT_FALSE(bar().banner().isVisible());
    // Any other playback problem is the bar's to say.
    queue.reportPlaybackError(std::make_exception_ptr(std::runtime_error("The output is gone.")));
    EXPECT_EQ(bar().presenter().issueMessage(), u"The output is gone."_s);
    KIVO_WAIT_TRUE(bar().banner().isVisible());
}

// A label's shown lines, each within its width.
QString linesBeyondWidth(const QLabel& label)
{
    QStringList wide;
    for (const QString& line : label.text().split(u'\n')) {
        if (QFontMetrics(label.font()).horizontalAdvance(line) > label.contentsRect().width()) {
            wide << line;
        }
    }
    return wide.join(u'|');
}

TEST_F(WindowPanelsTest, AtTheSmallestWindowEachBannerStaysInItsColumnInTwoLinesNamingTheFile)
{
    start();
    window().resize(window().minimumSize());
    KIVO_WAIT_EQ(window().width(), 900);
    const QString session
        = u"Playback could not be restored: The session file "
          "\u201Cplayback_state.json\u201D could not be read. Its content is "
          "damaged. It was set aside as \u201Cplayback_state.damaged.json\u201D."_s;
    app->container().setRecoveryMessage(session);
    const QString song = u"\u201CAurora Lane - Glass Horizon (Live at the Harbour, 2019, "
                         "Remastered Edition).flac\u201D could not be played: it is damaged."_s;
    app->container().queueEngine().reportPlaybackError(
        std::make_exception_ptr(std::runtime_error(song.toStdString())));
    KIVO_WAIT_TRUE(bar().banner().isVisible());
    const QRect content = rectOf(layout().contentRegion());
    const auto check = [&](const QWidget& banner, const QLabel& label, const QString& message,
                           const QString& nameStart, const QString& nameEnd) {
        SCOPED_TRACE(message.left(20).toStdString());
        KIVO_WAIT_TRUE(
            rectOf(banner).left() >= content.left() && rectOf(banner).right() <= content.right());
        EXPECT_TRUE(banner.rect().contains(label.geometry()));
        EXPECT_LE(label.text().count(u'\n'), 1) << label.text().toStdString();
        EXPECT_EQ(linesBeyondWidth(label).toStdString(), "");
        EXPECT_TRUE(label.text().contains(nameStart)) << label.text().toStdString();
        EXPECT_TRUE(label.text().contains(nameEnd)) << label.text().toStdString();
        EXPECT_EQ(label.accessibleDescription(), message);
        EXPECT_TRUE(label.toolTip().contains(message.toHtmlEscaped()));
    };
    check(layout().banner(), layout().banner().messageLabel(), session, u"\u201Cplay"_s,
        u"json\u201D"_s);
    check(bar().banner(), *bar().banner().findChild<QLabel*>(u"player.issueMessage"_s), song,
        u"\u201CAurora"_s, u".flac\u201D"_s);
    // Clear of the open queue panel too.
    bar().presenter().toggleQueue();
    ASSERT_NE(queueFrame(), nullptr);
    KIVO_WAIT_TRUE(!rectOf(bar().banner()).intersects(rectOf(*queueFrame())));
}

TEST_F(WindowPanelsTest, TheLostOutputBannerSaysItAllAndCoversNoControlBesideTheQueue)
{
    start();
    // A playlist's title and its three buttons head the content.
    layout().presenter().setSelection(NavigationDestination::playlist(
        app->container().playlistEngine().createPlaylist(u"Late Night Focus"_s).id));
    KIVO_WAIT_TRUE(layout().contentScreen()->findChild<TrackListHeaderView*>()->isVisible());
    window().resize(1600, 900);
    const QString lost = u"The sound output was lost. Playback is paused until it comes back."_s;
    app->container().queueEngine().reportPlaybackError(
        std::make_exception_ptr(std::runtime_error(lost.toStdString())));
    PlayerIssueBanner& banner = bar().banner();
    const QLabel& label = *banner.findChild<QLabel*>(u"player.issueMessage"_s);
    KIVO_WAIT_TRUE(banner.isVisible());
    // In one line where the window is wide.
    KIVO_WAIT_TRUE(label.text().size() >= lost.size());
    EXPECT_EQ(label.text().toStdString(), lost.toStdString());

    // At the smallest window with the queue open and the recovery banner
    // above the content too: still every word, in two lines, clear of the
    // panel and of every control but the song rows.
    const QString restore
        = u"Playback could not be restored: the last song is no longer in your library."_s;
    app->container().setRecoveryMessage(restore);
    window().resize(window().minimumSize());
    KIVO_WAIT_EQ(window().width(), 900);
    // The content right under the recovery banner's row.
    const QWidget& recoveryRow = *layout().banner().parentWidget();
    const auto underRecovery = [&] { return rectOf(recoveryRow).bottom() + 1; };
    KIVO_WAIT_EQ(rectOf(layout().contentRegion()).top(), underRecovery());
    bar().presenter().toggleQueue();
    ASSERT_TRUE(queueFrame());
    const auto covered = [&] {
        QStringList under;
        for (QWidget* control : layout().findChildren<QWidget*>()) {
            if (control->isVisible() && control->isEnabled()
                && (control->focusPolicy() & Qt::TabFocus)
                && !qobject_cast<TrackListTableView*>(control) && !banner.isAncestorOf(control)
                && rectOf(*control).intersects(rectOf(banner))) {
                under << control->objectName() + u'/' + control->accessibleName();
            }
        }
        return under.join(u',').toStdString();
    };
    KIVO_WAIT_EQ(covered(), "");
    EXPECT_FALSE(rectOf(banner).intersects(rectOf(*queueFrame())));
    EXPECT_EQ(QString(label.text()).replace(u'\n', u' ').toStdString(), lost.toStdString());
    EXPECT_EQ(linesBeyondWidth(label).toStdString(), "");
    EXPECT_EQ(layout().banner().messageLabel().text().replace(u'\n', u' ').toStdString(),
        restore.toStdString());
    // Tab goes as the banners sit, one under the other, then the content.
    QWidget& close = layout().banner().closeButton();
    close.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&close, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &banner.dismissButton());

    // The panel closed, the banner stands over the content's foot again.
    bar().presenter().toggleQueue();
    KIVO_WAIT_EQ(rectOf(layout().contentRegion()).top(), underRecovery());
    KIVO_WAIT_TRUE(rectOf(banner).top() > rectOf(layout().contentRegion()).center().y());
}

TEST_F(WindowPanelsTest, TheIssueBannerIsTabbedToAfterTheContentAndGivesTheContentItsFocus)
{
    start();
    ASSERT_TRUE(test::importTones(*app, dir.path(), { u"Aria"_s, u"Bolero"_s }, 0.5));
    // A song selected: the inspector holds Tab stops of its own, which come
    // after the banner, not between it and the content.
    layout().presenter().setSelectedTrack(app->container().libraryEngine().allTracks().first());
    ASSERT_TRUE(layout().nowPlayingPanel());
    KIVO_WAIT_TRUE(layout().nowPlayingPanel()->favoriteButton().button()->isVisible());
    app->container().queueEngine().reportPlaybackError(std::make_exception_ptr(
        std::runtime_error("The sound output was lost. Playback is paused until it comes back.")));
    KIVO_WAIT_TRUE(bar().banner().isVisible());
    auto* songs = qobject_cast<SongsView*>(layout().contentScreen());
    ASSERT_NE(songs, nullptr);
    QWidget* table = songs->trackList().table();
    table->setFocus(Qt::TabFocusReason);
    KIVO_WAIT_TRUE(table->hasFocus());
    QWidget* dismiss = &bar().banner().dismissButton();
    QStringList passed;
    for (int i = 0; i < 20 && QApplication::focusWidget() != dismiss; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        if (now != dismiss && !layout().contentRegion().isAncestorOf(now)) {
            passed << now->objectName() + u'/' + now->accessibleName();
        }
    }
    EXPECT_EQ(QApplication::focusWidget(), dismiss);
    EXPECT_EQ(passed.join(u',').toStdString(), "")
        << "Tab stops between the content and the banner";

    // The sound comes back: the banner goes, and its focus to the content.
    bar().presenter().dismissIssue();
    KIVO_WAIT_TRUE(!bar().banner().isVisible());
    KIVO_WAIT_TRUE(table->hasFocus());
}

TEST_F(WindowPanelsTest, TheKeysRowIsNeverUnderTheIssueBanner)
{
    start();
    QStringList names;
    for (int i = 0; i < 30; ++i) {
        names << u"Song %1"_s.arg(i, 2, 10, QChar(u'0'));
    }
    ASSERT_TRUE(test::importTones(*app, dir.path(), names, 0.05));
    auto* songs = qobject_cast<SongsView*>(layout().contentScreen());
    ASSERT_NE(songs, nullptr);
    TrackListTableView* table = songs->trackList().table();
    KIVO_WAIT_EQ(table->model()->rowCount(), 30);
    table->setFocus(Qt::TabFocusReason);
    const PlayerIssueBanner& banner = bar().banner();
    // The keys' row, and where it is not wholly in sight: cut by the table's
    // edge or lying under the banner.
    const auto keysRow = [&] {
        const int row = table->callbacks().leadRow();
        const QRect shown = table->visualRect(table->model()->index(row, 0));
        const QRect inLayout(
            layout().mapFromGlobal(table->viewport()->mapToGlobal(shown.topLeft())), shown.size());
        const bool cut = shown.top() < 0 || shown.bottom() >= table->viewport()->height();
        const bool under = banner.isVisible() && inLayout.intersects(rectOf(banner));
        return u"%1%2%3"_s.arg(row)
            .arg(cut ? u" cut"_s : QString())
            .arg(under ? u" under the banner"_s : QString())
            .toStdString();
    };
    // On the last row when the banner comes, at the last row scrolled to.
    QTest::keyClick(table, Qt::Key_End);
    KIVO_WAIT_EQ(keysRow(), "29");
    app->container().queueEngine().reportPlaybackError(std::make_exception_ptr(
        std::runtime_error("The sound output was lost. Playback is paused until it comes back.")));
    KIVO_WAIT_TRUE(banner.isVisible());
    KIVO_WAIT_TRUE(rectOf(*table).bottom() < rectOf(banner).top());
    EXPECT_EQ(keysRow(), "29");
    QTest::keyClick(table, Qt::Key_Home);
    for (int row = 1; row < 30; ++row) {
        QTest::keyClick(table, Qt::Key_Down);
        KIVO_WAIT_EQ(keysRow(), QString::number(row).toStdString());
    }

    // The banner gone, the table takes the content's foot again.
    bar().presenter().dismissIssue();
    KIVO_WAIT_EQ(rectOf(*table).bottom(), rectOf(layout().contentRegion()).bottom());
    EXPECT_EQ(keysRow(), "29");
}

} // namespace
} // namespace kivo
