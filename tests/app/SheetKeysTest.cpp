// One keyboard rule over every sheet, alert and panel of the window: Escape
// cancels without saving, a bare Return confirms only where the only field is
// a name (an alert's Return presses its default button), Ctrl+Return saves
// where the sheet saves.
#include "AppOnTempFolder.h"
#include "app/AboutView.h"
#include "app/LinkOpener.h"
#include "app/MainLayoutView.h"
#include "app/MainWindow.h"
#include "app/SettingsView.h"
#include "engines/artwork/ArtworkCacheImpl.h"
#include "engines/artwork/TrackRemovalCoordinator.h"
#include "engines/library/LibraryEngineImpl.h"
#include "engines/library/MetadataEngine.h"
#include "engines/library/PlaylistEngineImpl.h"
#include "engines/playback/QueueEngineImpl.h"
#include "support/TempDir.h"
#include "support/WavWriter.h"
#include "ui/editing/BulkMetadataEditorSheet.h"
#include "ui/editing/TrackMetadataEditorSheet.h"
#include "ui/eon/EonAlert.h"
#include "ui/eon/EonIconButton.h"
#include "ui/library/AddSongsSheet.h"
#include "ui/library/AddSongsSheetModel.h"
#include "ui/library/NewPlaylistSheet.h"
#include "ui/library/PlaylistDetailViewModel.h"
#include "ui/library/PlaylistRenameSheet.h"
#include "ui/library/SmartPlaylistSetupPresenter.h"
#include "ui/library/SmartPlaylistSetupView.h"
#include "ui/player/BottomPlayerView.h"
#include "ui/songtable/TrackListController.h"
#include "ui/songtable/TrackListOverlaysModifier.h"
#include "ui/songtable/TrackListView.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

// A link opener that opens nothing and returns true, so the About sheet can be built and closed
// without opening links.
class NoLinks final : public LinkOpener {
public:
    bool openLink(const QUrl&) override { return true; }
};

// One open sheet: where keys go, and what became of it.
struct OpenSheet {
    // Destroying the owner takes the sheet with it. Either the sheet is the owner, or the owner's
    // destroyed signal deletes the sheet.
    std::unique_ptr<QObject> owner; // the sheet and whatever it needs
    // sheet is the window to activate, and focus is where the key is sent.
    QWidget* sheet = nullptr;
    QWidget* focus = nullptr;
    // Both checks are polled after the key press, while the owner is still alive.
    std::function<bool()> saved;
    std::function<bool()> cancelled;
};

struct SheetCase {
    const char* name;
    // Whether a bare Return is expected to save.
    bool returnConfirms;
    // Whether Ctrl+Return is expected to save.
    bool ctrlReturnSaves;
    std::function<OpenSheet()> open; // opened with an edit that may be saved
    // An alert whose default button, which Return and Ctrl+Return press, is Cancel.
    bool returnCancels = false;
};

class SheetKeysTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        // Starts the app on this test's temporary folder and imports two tones, so songs()[0] and
        // songs() hold tracks for the sheets that need them.
        TempDirTest::SetUp();
        app = test::startAppIn(dir.path());
        ASSERT_TRUE(app->container().isBootstrapFinished());
        ASSERT_TRUE(test::importTones(*app, dir.path(), { u"A"_s, u"B"_s }, 0.5));
        // The sheets are parented to the main window, so it is shown and activated first.
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    MainWindow& window() const { return app->mainWindow(); }
    // These helpers go through the app's container, so they reflect the data the sheets change.
    PlaylistEngine& playlists() const { return app->container().playlistEngine(); }
    QList<Track> songs() const { return app->container().libraryEngine().allTracks(); }
    bool hasPlaylist(const QString& name) const
    {
        // Only root playlists are searched, and they are matched by name.
        const QList<Playlist> all = playlists().rootPlaylists();
        return std::any_of(
            all.cbegin(), all.cend(), [&](const Playlist& p) { return p.name == name; });
    }

    // A dialog counts as cancelled once it closed without saving.
    static OpenSheet dialog(
        std::unique_ptr<QObject> owner, QWidget* sheet, QWidget* focus, std::function<bool()> saved)
    {
        // cancelled is filled in afterwards so that its closure can capture the sheet and the
        // saved check.
        OpenSheet open { std::move(owner), sheet, focus, saved, {} };
        // A sheet counts as cancelled when it is hidden and nothing was saved. A sheet that Return
        // saved and closed therefore counts as saved, not cancelled.
        open.cancelled = [sheet, saved] { return !sheet->isVisible() && !saved(); };
        return open;
    }

    // The list is rebuilt for each press, because every opener builds a new sheet with its own
    // counters.
    QList<SheetCase> cases()
    {
        // The openers capture this reference, which stays valid while app lives.
        DIContainer& c = app->container();
        return {
            { "New Playlist", true, true,
                [this] {
                    // The sheet opens with a typed name. Its cases row expects both Return and
                    // Ctrl+Return to create the playlist.
                    auto* sheet = new NewPlaylistSheet(playlists(), &window());
                    sheet->present();
                    auto* field = sheet->findChild<QLineEdit*>(u"newPlaylistName"_s);
                    field->setText(u"Mix"_s);
                    return dialog(std::unique_ptr<QObject>(sheet), sheet, field,
                        [this] { return hasPlaylist(u"Mix"_s); });
                } },
            { "Rename Playlist", true, true,
                [this] {
                    // A new "Old" is created for each press. This works because the loop deletes
                    // all root playlists after every press.
                    const Playlist old = playlists().createPlaylist(u"Old"_s);
                    auto* sheet = new PlaylistRenameSheet(playlists(), old, &window());
                    sheet->present();
                    auto* field = sheet->findChild<QLineEdit*>(u"renamePlaylistName"_s);
                    field->setText(u"Renamed"_s);
                    return dialog(std::unique_ptr<QObject>(sheet), sheet, field,
                        [this] { return hasPlaylist(u"Renamed"_s); });
                } },
            { "Edit Metadata", false, true,
                [this, &c] {
                    // The counters sit in shared pointers so the check closures can still read
                    // them after open() returns.
                    auto saves = std::make_shared<int>(0);
                    auto* sheet = new TrackMetadataEditorSheet(
                        songs()[0], std::nullopt, { c.artworkCache(), c.metadataEngine() },
                        [saves](Track) -> QCoro::Task<bool> {
                            ++*saves;
                            co_return true;
                        },
                        &window());
                    auto cancels = std::make_shared<int>(0);
                    // This sheet signals cancellation, so the case counts that signal instead of
                    // judging by visibility.
                    QObject::connect(sheet, &TrackMetadataEditorSheet::cancelRequested, sheet,
                        [cancels] { ++*cancels; });
                    sheet->present();
                    auto* field = sheet->findChild<QLineEdit*>();
                    field->setFocus();
                    // Typing one character gives the sheet an edit it could save.
                    QTest::keyClicks(field, u"x"_s);
                    return OpenSheet { std::unique_ptr<QObject>(sheet), sheet, field,
                        [saves] { return *saves > 0; }, [cancels] { return *cancels > 0; } };
                } },
            { "Shared Metadata", false, true,
                [this] {
                    auto* sheet = new BulkMetadataEditorSheet(
                        songs(), std::nullopt, false, nullptr, {}, &window());
                    auto saves = std::make_shared<int>(0);
                    auto cancels = std::make_shared<int>(0);
                    QObject::connect(sheet, &BulkMetadataEditorSheet::applyRequested, sheet,
                        [saves] { ++*saves; });
                    QObject::connect(sheet, &BulkMetadataEditorSheet::cancelRequested, sheet,
                        [cancels] { ++*cancels; });
                    // Opened window-modal over the main window, in the same way the other sheets
                    // are presented.
                    sheet->setWindowModality(Qt::WindowModal);
                    sheet->open();
                    // Every field starts off: it opens on the first switch, not on Close.
                    EXPECT_TRUE(qobject_cast<QCheckBox*>(sheet->focusWidget()));
                    // The first field's switch is turned on so the typed name counts as an edit to
                    // apply.
                    sheet->findChild<QCheckBox*>()->setChecked(true);
                    auto* field = sheet->findChild<QLineEdit*>();
                    field->setFocus();
                    QTest::keyClicks(field, u"Someone"_s);
                    return OpenSheet { std::unique_ptr<QObject>(sheet), sheet, field,
                        [saves] { return *saves > 0; }, [cancels] { return *cancels > 0; } };
                } },
            { "Settings", false, false,
                [this] {
                    // Settings is built with no undo manager. saved always returns false, so only
                    // Escape is expected to close it.
                    auto* sheet = new SettingsView(app->trackTableLayout(), nullptr, &window());
                    sheet->open();
                    return dialog(
                        std::unique_ptr<QObject>(sheet), sheet, sheet, [] { return false; });
                } },
            { "About", false, false,
                [] {
                    // A plain QObject acts as owner; its destruction deletes the About view, which
                    // has no parent.
                    auto* links = new QObject;
                    // Static, so the opener outlives every About view built across the presses.
                    static NoLinks opener;
                    auto* sheet = new AboutView(opener);
                    QObject::connect(links, &QObject::destroyed, sheet, [sheet] { delete sheet; });
                    // About is a window of its own, so it is shown and activated directly.
                    sheet->show();
                    sheet->activateWindow();
                    return dialog(
                        std::unique_ptr<QObject>(links), sheet, sheet, [] { return false; });
                } },
            { "Add Songs", true, true,
                [this, &c] {
                    // The owner holds the playlist screen model and the sheet model, and its
                    // destruction also deletes the sheet.
                    auto* owner = new QObject;
                    const Playlist list = playlists().createPlaylist(u"Target"_s);
                    auto* screen
                        = new PlaylistDetailViewModel(c.libraryEngine(), playlists(), list, owner);
                    auto* model = new AddSongsSheetModel(*screen, owner);
                    model->open();
                    auto* sheet = new AddSongsSheet(*model, &window());
                    QObject::connect(owner, &QObject::destroyed, sheet, [sheet] { delete sheet; });
                    sheet->present();
                    // Selecting the first song gives the sheet something to add.
                    model->toggle(songs()[0].id);
                    return dialog(
                        std::unique_ptr<QObject>(owner), sheet, sheet, [this, id = list.id] {
                            const std::optional<Playlist> now = playlists().getPlaylist(id);
                            return now && !now->trackIDs.isEmpty();
                        });
                } },
            { "Smart Playlist", false, false,
                [this] {
                    // The presenter's cancel callback is counted, and that count decides whether
                    // the sheet counts as cancelled.
                    auto cancels = std::make_shared<int>(0);
                    auto* owner = new QObject;
                    auto* presenter = new SmartPlaylistSetupPresenter(
                        playlists(), [cancels] { ++*cancels; }, owner);
                    auto* sheet = new SmartPlaylistSetupView(*presenter, &window());
                    QObject::connect(owner, &QObject::destroyed, sheet, [sheet] { delete sheet; });
                    sheet->open();
                    sheet->nameField()->setFocus();
                    // saved is true once any root playlist exists. The test relies on the loop
                    // clearing all playlists after each press.
                    return OpenSheet { std::unique_ptr<QObject>(owner), sheet, sheet->nameField(),
                        [this] { return playlists().rootPlaylists().size() > 0; },
                        [cancels] { return *cancels > 0; } };
                } },
            { "Delete Permanently alert", false, false,
                [this] {
                    auto* list = window().layoutView().contentScreen()->findChild<TrackListView*>();
                    const Track song = songs()[0];
                    // Asking for permanent deletion makes the track list's overlays open a
                    // confirmation alert.
                    list->controller().requestPermanentDeletion(song);
                    // The QPointer becomes null when the alert is deleted, which the cancelled
                    // check relies on.
                    const QPointer<EonAlert> alert = list->overlays().deletionConfirmation();
                    auto owner = std::make_unique<QObject>();
                    // An alert still open at the end goes as its Cancel.
                    QObject::connect(owner.get(), &QObject::destroyed, alert, [alert] {
                        if (alert) {
                            alert->reject();
                        }
                    });
                    const QString file = song.fileURL.toLocalFile();
                    // Keys go to the alert's default button; per the case comment, that button is
                    // Cancel.
                    return OpenSheet { std::move(owner), alert, alert->defaultButton(),
                        [file] { return !QFile::exists(file); },
                        [alert, list, file] {
                            // Cancelled means the alert is gone, no deletion is pending and the
                            // file is still on disk.
                            return !alert
                                && !list->controller()
                                        .removalCoordinator()
                                        .pendingPermanentDeletion()
                                && QFile::exists(file);
                        } };
                },
                true },
        };
    }

    std::unique_ptr<TavrenMediaStudioApp> app;
};

TEST_F(SheetKeysTest, EscapeCancelsReturnConfirmsOnlyANameAndCtrlReturnSaves)
{
    // Only the count is kept; each press below calls cases() again to build fresh openers.
    const int count = int(cases().size());
    for (int i = 0; i < count; ++i) {
        // Ctrl+Escape is included to check that a modifier does not turn Escape into anything but
        // cancel.
        const struct {
            QKeyCombination key;
            const char* name;
        } presses[] = { { Qt::Key_Escape, "Escape" }, { Qt::Key_Return, "Return" },
            { Qt::ControlModifier | Qt::Key_Return, "Ctrl+Return" },
            { Qt::ControlModifier | Qt::Key_Escape, "Ctrl+Escape" } };
        for (const auto& press : presses) {
            // Each press gets a new copy of the case and a new sheet, so no state carries over
            // from one key to the next.
            SheetCase sheetCase = cases()[i];
            OpenSheet open = sheetCase.open();
            // Shortcuts reach the active window only, as with a real window manager.
            open.sheet->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(open.sheet)) << sheetCase.name;
            // Focus is set on the target again before the key, in case activation moved it.
            open.focus->setFocus();
            QTest::keyClick(open.focus, press.key.key(), press.key.keyboardModifiers());
            const bool escape = press.key.key() == Qt::Key_Escape;
            // Any modifier counts as ctrl here, so for Ctrl+Escape the escape flag still decides
            // the outcome.
            const bool ctrl = press.key.keyboardModifiers() != Qt::NoModifier;
            const bool shouldSave
                = !escape && (ctrl ? sheetCase.ctrlReturnSaves : sheetCase.returnConfirms);
            if (shouldSave) { // some saves finish after a wait
                // Waits up to 2000 ms for a save that finishes asynchronously.
                EXPECT_TRUE(QTest::qWaitFor(open.saved, 2000))
                    << sheetCase.name << " " << press.name;
            }
            // Pending events such as a delayed close are delivered before the final checks.
            QCoreApplication::processEvents();
            EXPECT_EQ(open.saved(), shouldSave) << sheetCase.name << " " << press.name;
            // Escape always cancels. An alert cancels on any key that does not save: Return on the
            // deletion alert gives true, while Return on Settings gives false, leaving it open.
            const bool shouldCancel = escape || (sheetCase.returnCancels && !shouldSave);
            EXPECT_EQ(open.cancelled(), shouldCancel) << sheetCase.name << " " << press.name;
            // Every root playlist is deleted so the next press starts with none, which hasPlaylist
            // and the Smart Playlist check depend on.
            for (const Playlist& playlist : playlists().rootPlaylists()) {
                playlists().deletePlaylist(playlist.id);
            }
        }
    }
}

TEST_F(SheetKeysTest, EscapeClosesTheQueuePanel)
{
    // Both songs are queued, starting at the first.
    app->container().queueEngine().playNow(songs(), 0);
    BottomPlayerView& bar = window().layoutView().bottomPlayer();
    // Clicking the toggle must open the panel, which the assertion checks before the key is sent.
    QTest::mouseClick(&bar.queueToggle(), Qt::LeftButton);
    ASSERT_TRUE(bar.queuePanel());
    // Escape goes to whichever widget holds focus after the panel opened, and must close the
    // panel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(bar.queuePanel());
}

} // namespace
