/*
 * Tests TrackListView, the widget that places a header (title, song count, edit button and action
 * buttons), the track table or an empty state, and overlay sheets and alerts around a
 * TrackListController. The fixture takes its fake engines from TrackListTestEngines, builds the
 * view from them and loads three songs, the first titled with markup so that any rich-text
 * rendering would show. It then sizes and shows the window so that layout and visibility are real.
 * Tests drive the controller through screen() and check the widgets that follow; labelTexts also
 * asserts that every non-empty alert label is plain text.
 */
#include "ui/songtable/TrackListView.h"
#include "SongTableTestSupport.h"
#include "TrackListFakes.h"
#include "engines/artwork/TrackMetadataBatchCoordinator.h"
#include "engines/artwork/TrackRemovalCoordinator.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "support/Await.h"
#include "support/WaitFor.h"
#include "ui/editing/BulkMetadataEditorSheet.h"
#include "ui/editing/EditingFakes.h"
#include "ui/editing/TrackMetadataEditorSheet.h"
#include "ui/eon/EonIconButton.h"
#include "ui/songtable/TrackListHeaderView.h"
#include "ui/songtable/TrackListOverlaysModifier.h"
#include "ui/songtable/TrackListTitle.h"
#include "ui/songtable/TrackTableLayoutState.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

using test::settleUntil;
using test::songTrack;

// The engines base is constructed before the view member, so dependencies() refers to live fakes.
class TrackListViewTest : public ::testing::Test, protected test::TrackListTestEngines {
protected:
    TrackListViewTest()
        : view(dependencies())
    {
        // The library is filled after the view exists, and setTracks then hands it over.
        library.tracks = { songTrack(u"<img src=x>"_s), songTrack(u"B"_s), songTrack(u"C"_s) };
        view.setTitle(u"Favorites"_s);
        view.setTracks(library.tracks);
        view.resize(1000, 500);
        // Showing the window makes isVisible and isHidden checks reflect real layout.
        view.show();
    }

    // An editor's artwork load runs on by itself: let it end before the fakes go.
    ~TrackListViewTest() override { test::processEventsFor(30); }

    TrackListController& screen() { return view.controller(); }

    // Collects non-empty label texts and fails the test if any of them is not plain text.
    static QStringList labelTexts(const EonAlert* box)
    {
        QStringList texts;
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
                texts << label->text();
            }
        }
        return texts;
    }

    TrackListView view;
};

TEST_F(TrackListViewTest, HeaderCountsAndTheEditButtonFromTwoSelected)
{
    TrackListHeaderView* header = view.header();
    EXPECT_EQ(header->titleLabel()->text(), u"Favorites"_s);
    EXPECT_EQ(header->countLabel()->text(), u"3 songs"_s);
    EXPECT_TRUE(header->editButton()->isHidden());
    screen().select(library.tracks[1], Qt::NoModifier);
    // One selected song still keeps the edit button hidden.
    EXPECT_TRUE(header->editButton()->isHidden());
    screen().select(library.tracks[2], Qt::ShiftModifier);
    EXPECT_FALSE(header->editButton()->isHidden());
    // A shift selection of two songs shows the button with the count in its text.
    EXPECT_EQ(header->editButton()->text(), u"Edit 2 Songs"_s);
    header->editButton()->click();
    ASSERT_TRUE(view.overlays().sharedEditorSheet());
    EXPECT_TRUE(view.overlays().sharedEditorSheet()->isVisible());
    screen().cancelSharedEditing();
    // Cancelling the shared edit removes its sheet from the overlays.
    EXPECT_FALSE(view.overlays().sharedEditorSheet());

    view.setTracks({ library.tracks[0] });
    EXPECT_EQ(header->countLabel()->text(), u"1 songs"_s);
    EXPECT_TRUE(header->editButton()->isHidden());

    // Before the library is read, no count is claimed.
    for (const LibraryLoadState state : { LibraryLoadState::loading, LibraryLoadState::failed }) {
        library.setLoadState(state);
        EXPECT_TRUE(header->countLabel()->isHidden());
    }
    library.setLoadState(LibraryLoadState::loaded);
    EXPECT_FALSE(header->countLabel()->isHidden());
    EXPECT_EQ(header->countLabel()->text(), u"1 songs"_s);
}

TEST_F(TrackListViewTest, InTheNarrowestContentColumnTheTitleTakesItsOwnRowBeforeItIsCut)
{
    // A playlist's three buttons beside its title, in the 307 px the content
    // column has at the smallest window.
    QList<QWidget*> actions;
    for (const QString& symbol :
        { u"music.note.list"_s, u"square.and.arrow.down"_s, u"play.fill"_s }) {
        actions << new EonIconButton(symbol, 30);
    }
    view.setHeaderActions(actions);
    view.setTitle(u"Late Night Focus"_s);
    view.resize(307, 500);
    TrackListHeaderView* header = view.header();
    auto* title = dynamic_cast<TrackListTitle*>(header->titleLabel());
    ASSERT_TRUE(title);
    // Layout settles over event passes, so the wait macros poll until the widgets agree.
    KIVO_WAIT_TRUE(actions.last()->isVisible());
    KIVO_WAIT_EQ(title->shownLines(), QStringList { u"Late Night Focus"_s });
    // At 307 px the title moves to its own row above the buttons instead of being cut.
    EXPECT_TRUE(header->isTitleOnItsOwnRow());
    EXPECT_LE(title->geometry().bottom(), actions.last()->geometry().top());
    EXPECT_LE(actions.last()->geometry().right(), header->width());
    // An uncut title needs no tooltip.
    EXPECT_TRUE(title->toolTip().isEmpty());

    // Past its last line a title is cut, and whole where it is read out.
    const QString longer = u"Late Night Focus for the Long Drive Home, Then the Ferry, "
                           u"Then the Last Train North Before the Morning"_s;
    view.setTitle(longer);
    KIVO_WAIT_TRUE(title->isCut());
    // A title too long for maxLines is cut at that many lines and its last line ends in an
    // ellipsis.
    EXPECT_EQ(title->shownLines().size(), TrackListTitle::maxLines);
    EXPECT_TRUE(title->shownLines().last().endsWith(u'\u2026'));
    // The full title survives in the tooltip and the accessible name.
    EXPECT_EQ(title->toolTip(), longer);
    EXPECT_EQ(title->accessibleName(), longer);

    // With room, the title sits beside the buttons again, on one line.
    view.setTitle(u"Late Night Focus"_s);
    view.resize(1000, 500);
    // At 1000 px the title fits before the first button again.
    KIVO_WAIT_TRUE(title->geometry().right() < actions.first()->geometry().left());
    EXPECT_FALSE(header->isTitleOnItsOwnRow());
    EXPECT_EQ(title->shownLines(), QStringList { u"Late Night Focus"_s });

    // A name too long for one line wraps in its place, beside the buttons,
    // where the row leaves it room to read (the column of a 1400 px window).
    view.setTitle(u"Late Night Focus for the Long Drive Home, Then the Ferry North"_s);
    view.resize(700, 500);
    // At 700 px a longer title wraps onto two lines beside the buttons, neither moved nor cut.
    KIVO_WAIT_TRUE(title->shownLines().size() == 2);
    EXPECT_FALSE(header->isTitleOnItsOwnRow());
    EXPECT_LT(title->geometry().right(), actions.first()->geometry().left());
    EXPECT_FALSE(title->isCut());
}

TEST_F(TrackListViewTest, AnEmptyListShowsItsEmptyStateAsGiven)
{
    EXPECT_TRUE(view.isShowingTable());
    view.setEmptyState({ u"heart.slash"_s, u"No <b>Favorites</b>"_s, u"Rate songs"_s });
    // An empty list swaps the table for the given empty state.
    view.setTracks({});
    EXPECT_FALSE(view.isShowingTable());
    EXPECT_EQ(view.emptyStateView()->symbolName(), u"heart.slash"_s);
    EXPECT_EQ(view.emptyStateView()->titleLabel()->text(), u"No <b>Favorites</b>"_s);
    // The empty-state title keeps its markup as typed.
    EXPECT_EQ(view.emptyStateView()->titleLabel()->textFormat(), Qt::PlainText);
}

TEST_F(TrackListViewTest, DeletionConfirmationNamesTheSongAndDeletesOnlyOnConfirm)
{
    const Track target = library.tracks[0];
    screen().requestPermanentDeletion(target);
    EonAlert* box = view.overlays().deletionConfirmation();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    // The confirmation is window-modal and names the song exactly, markup included.
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->windowTitle(), u"Delete Track Permanently?"_s);
    EXPECT_TRUE(labelTexts(box).contains(
        u"\u201C<img src=x>\u201D will be removed from KIVO VOVID and its original file will "
        u"be deleted from disk. This cannot be undone."_s));
    QStringList buttons;
    for (QPushButton* button : box->buttons()) {
        buttons << button->text();
    }
    EXPECT_EQ(buttons, (QStringList { u"Cancel"_s, u"Delete Permanently"_s }));
    // Cancel is the default button, so Return does not delete.
    EXPECT_EQ(box->defaultButton(), box->button(EonAlert::Role::cancel));

    // Return presses the default, Cancel: nothing is deleted.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(screen().removalCoordinator().pendingPermanentDeletion(), std::nullopt);
    screen().requestPermanentDeletion(target);
    box = view.overlays().deletionConfirmation();
    // Escape also cancels the pending deletion.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(screen().removalCoordinator().pendingPermanentDeletion(), std::nullopt);
    EXPECT_TRUE(library.calls.isEmpty());

    screen().requestPermanentDeletion(target);
    box = view.overlays().deletionConfirmation();
    // Only the destructive button removes the song together with its file.
    box->button(EonAlert::Role::destructive)->click();
    ASSERT_TRUE(settleUntil([&] { return !library.calls.isEmpty(); }));
    EXPECT_EQ(library.calls, QStringList { u"remove:<img src=x>:file"_s });
}

TEST_F(TrackListViewTest, AlertsShowErrorsAsPlainTextAndClearThemOnOK)
{
    library.failWith = u"<b>Disk</b> refused"_s;
    // The library fails the removal, which surfaces as an alert.
    screen().remove(library.tracks[1], false);
    ASSERT_TRUE(settleUntil([&] { return view.overlays().alert() != nullptr; }));
    EonAlert* alert = view.overlays().alert();
    EXPECT_EQ(alert->windowTitle(), u"Track Removal Failed"_s);
    EXPECT_TRUE(labelTexts(alert).contains(u"<b>Disk</b> refused"_s));
    alert->button(u"OK"_s)->click();
    // OK clears the controller's removal message and closes the alert.
    EXPECT_EQ(screen().removalAlertMessage(), std::nullopt);
    EXPECT_FALSE(view.overlays().alert());

    // A shared-edit error stays in its open sheet: Cancel closes it quietly,
    // while closing the sheet any other way with the error set raises the alert.
    screen().selectAll();
    SharedTrackMetadataPatch patch;
    patch.genre = OptionalMetadataChange<QString>::set(u"Jazz"_s);
    // failWith is still set from the removal above, so each shared save fails.
    for (const bool cancel : { true, false }) {
        screen().editSelection();
        screen().saveSharedMetadata(patch);
        // The sheet stays open while the save runs, so it can show the error.
        screen().cancelSharedEditing(); // ignored while saving
        ASSERT_TRUE(view.overlays().sharedEditorSheet());
        ASSERT_TRUE(settleUntil([&] { return !screen().batchCoordinator().isSaving(); }));
        // The failure stays in the open sheet and raises no alert.
        EXPECT_FALSE(view.overlays().alert());
        if (cancel) {
            screen().cancelSharedEditing();
            EXPECT_FALSE(view.overlays().alert());
        } else {
            // Clearing the batch directly closes the sheet without Cancel, which raises the alert
            // after the loop.
            screen().batchCoordinator().setBatch(std::nullopt);
        }
    }
    ASSERT_TRUE(view.overlays().alert());
    EXPECT_EQ(view.overlays().alert()->windowTitle(), u"Metadata Update Failed"_s);
}

TEST_F(TrackListViewTest, TheSongEditorOpensForOneSongAndClosesOnCancel)
{
    screen().edit(library.tracks[2]);
    TrackMetadataEditorSheet* sheet = view.overlays().editorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->form().original().title, u"C"_s);
    // Emitting the sheet's cancel signal closes the single-song editor.
    Q_EMIT sheet->cancelRequested();
    EXPECT_EQ(screen().editingTrack(), std::nullopt);
    EXPECT_FALSE(view.overlays().editorSheet());
}

} // namespace
} // namespace kivo
