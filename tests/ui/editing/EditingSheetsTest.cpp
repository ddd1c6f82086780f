/*
 * Drives the single-song and bulk metadata editor sheets and the inspector through real key
 * presses, clicks and window closes, checking which keys save, apply or cancel, that user text and
 * error messages appear as plain text, that chosen artwork is stored only after an accepted save,
 * and that the buttons and focused fields stay in view. SongSheet builds a single-song sheet
 * around fake cache, metadata engine and chooser, and its save callback records each edited track
 * before answering with `accept`. Tests that send keys first go through `activate`, so the sheet
 * is the active window and focus behaves as on screen.
 */
#include "EditingFakes.h"
#include "support/WaitFor.h"
#include "ui/editing/BulkMetadataEditorSheet.h"
#include "ui/editing/ImageFileChooser.h"
#include "ui/editing/InspectorView.h"
#include "ui/editing/TrackMetadataEditorSheet.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonElidedLabel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Hands back the file it is told to; records that it was asked.
class FakeChooser final : public ImageFileChooser {
public:
    // Handed to the callback on each chooseImage call, so a test sets it before clicking the
    // choose-artwork button.
    QUrl next;
    // The callback runs at once, inside chooseImage, rather than later from the event loop.
    void chooseImage(QWidget*, std::function<void(QUrl)> done) override { done(next); }
};

// A missing widget fails the test with its object name, but the null is still returned to the
// caller.
template <typename Widget> Widget* child(QWidget& parent, const QString& name)
{
    auto* found = parent.findChild<Widget*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Sets Qt's active window directly as well as asking for activation, then waits for the window to
// report itself active before any key is sent.
void activate(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

struct SongSheet {
    ScriptedArtworkCache cache;
    FakeMetadataEngine metadata;
    FakeChooser chooser;
    // The title holds markup so the tests can see it shown literally rather than rendered.
    Track track = sampleTrack(u"<b>Bold</b> & <img src=x>"_s);
    QList<Track> saved;
    // What the save callback answers; the artwork test sets it false to have a save rejected.
    bool accept = true;
    std::unique_ptr<TrackMetadataEditorSheet> sheet;

    SongSheet()
    {
        // The second argument is the sheet's starting error text; the close test expects it back
        // unchanged in the error label.
        sheet = std::make_unique<TrackMetadataEditorSheet>(track, u"<i>failed</i>"_s,
            TrackMetadataEditorSheet::Services { cache, metadata, &chooser, fakeLoad },
            [this](Track edited) -> QCoro::Task<bool> {
                saved << edited;
                co_return accept;
            });
    }
    QLineEdit* field(const char* name)
    {
        // Every field of this sheet is named with the "metadataEditor." prefix.
        return child<QLineEdit>(*sheet, u"metadataEditor."_s + QString::fromUtf8(name));
    }
};

} // namespace

// Plain Return and Escape never save; Escape only asks to cancel, leaving the sheet open. An
// unreadable duration ("inf") disables Save and Ctrl+Return with it, while "3:36" brings both
// back. Ctrl+Return saves from the lyrics field too, and no save adds to the single cancel.
TEST(TrackMetadataEditorSheet, KeysSaveOnlyWithCtrlReturnWhileSaveIsEnabled)
{
    SongSheet f;
    activate(*f.sheet);
    QSignalSpy cancels(f.sheet.get(), &TrackMetadataEditorSheet::cancelRequested);
    QLineEdit* title = f.field("title");
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Return);
    QTest::keyClick(title, Qt::Key_Escape); // cancels, never saves
    EXPECT_TRUE(f.saved.isEmpty());
    EXPECT_TRUE(f.sheet->isVisible());

    f.field("duration")->setText(u"inf"_s);
    QTest::keyClick(title, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(f.saved.isEmpty());
    EXPECT_FALSE(child<QPushButton>(*f.sheet, u"metadataEditor.save"_s)->isEnabled());

    f.field("duration")->setText(u"3:36"_s);
    QTest::keyClick(title, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(f.saved.size(), 1);
    EXPECT_EQ(f.saved.first().title, f.track.title);
    auto* lyrics = child<QWidget>(*f.sheet, u"metadataEditor.lyrics"_s);
    lyrics->setFocus();
    QTest::keyClick(lyrics, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.saved.size(), 2);
    EXPECT_EQ(cancels.count(), 1);
}

TEST(TrackMetadataEditorSheet, WindowCloseIsCancelAndUserTextStaysLiteral)
{
    SongSheet f;
    activate(*f.sheet);
    QSignalSpy cancels(f.sheet.get(), &TrackMetadataEditorSheet::cancelRequested);
    // close() answers false because the sheet refuses the close and only emits cancelRequested.
    EXPECT_FALSE(f.sheet->close()); // the presenter closes it, never the sheet itself
    EXPECT_EQ(cancels.count(), 1);
    EXPECT_TRUE(f.saved.isEmpty());

    EXPECT_EQ(f.field("title")->text(), f.track.title);
    auto* error = child<QLabel>(*f.sheet, u"metadataEditor.error"_s);
    EXPECT_EQ(error->textFormat(), Qt::PlainText);
    EXPECT_EQ(error->text(), u"<i>failed</i>"_s);
    // A null message hides the error label instead of leaving it empty.
    f.sheet->setErrorMessage(std::nullopt);
    EXPECT_TRUE(error->isHidden());
}

TEST(TrackMetadataEditorSheet, ChosenArtworkIsStoredOnlyWhenTheSaveIsAccepted)
{
    // A fresh fixture for each answer, so the cache's calls from the rejected round cannot show up
    // in the accepted one.
    for (const bool accept : { false, true }) {
        SongSheet f;
        f.accept = accept;
        f.sheet->present();
        f.chooser.next = picked("cover.png");
        child<QPushButton>(*f.sheet, u"metadataEditor.chooseArtwork"_s)->click();
        // The chosen file is loaded asynchronously, so the test waits for artwork data before
        // saving.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.sheet->artwork().artworkData().has_value(); }));
        child<QPushButton>(*f.sheet, u"metadataEditor.save"_s)->click();
        // Lets the save coroutine finish and the cache store happen before checking.
        QTest::qWait(20);
        EXPECT_EQ(f.saved.size(), 1);
        EXPECT_EQ(f.cache.calls.join(u' '), accept ? u"store:cover.png"_s : u""_s);
    }
}

TEST(BulkMetadataEditorSheet, KeysWindowCloseAndSaving)
{
    // Three songs, so the apply button reads "Apply to 3 Songs".
    QList<Track> songs { sampleTrack(u"A"_s), sampleTrack(u"B"_s), sampleTrack(u"C"_s) };
    FakeChooser chooser;
    BulkMetadataEditorSheet sheet(songs, std::nullopt, false, &chooser, fakeLoad);
    activate(sheet);
    QSignalSpy applies(&sheet, &BulkMetadataEditorSheet::applyRequested);
    QSignalSpy cancels(&sheet, &BulkMetadataEditorSheet::cancelRequested);
    auto* apply = child<QPushButton>(sheet, u"sharedMetadata.apply"_s);
    ASSERT_NE(sheet.findChild<QWidget*>(u"sharedMetadata.artwork"_s), nullptr);
    EXPECT_EQ(apply->text(), u"Apply to 3 Songs"_s);

    // With no field switched on, Ctrl+Return emits nothing.
    QTest::keyClick(apply, Qt::Key_Return, Qt::ControlModifier); // nothing switched on
    EXPECT_EQ(applies.count(), 0);
    sheet.form().setApplied(SharedEditorForm::Field::genre, true);
    // Picks the genre field as the fourth line edit found among the sheet's children.
    auto* genre = sheet.findChildren<QLineEdit*>().at(3);
    genre->setFocus();
    QTest::keyClicks(genre, u"Jazz"_s);
    QTest::keyClick(genre, Qt::Key_Return);
    QTest::keyClick(genre, Qt::Key_Escape); // cancels, never applies
    EXPECT_EQ(applies.count(), 0);
    EXPECT_EQ(cancels.count(), 1);
    QTest::keyClick(genre, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(applies.count(), 1);
    // The patch carries only the field switched on, here genre set to "Jazz".
    EXPECT_EQ(qvariant_cast<SharedTrackMetadataPatch>(applies.first().at(0)).genre,
        OptionalMetadataChange<QString>::set(u"Jazz"_s));

    // While saving, the button reads "Applying…", the fields are disabled, and neither closing nor
    // Ctrl+Escape cancels, so the cancel count stays at 1.
    sheet.setSaving(true);
    EXPECT_EQ(apply->text(), u"Applying…"_s);
    EXPECT_FALSE(genre->isEnabled());
    sheet.close();
    QTest::keyClick(&sheet, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_EQ(cancels.count(), 1); // not while saving
    sheet.setSaving(false);
    sheet.setErrorMessage(u"<b>Disk full</b>"_s);
    // Once saving ends, the typed text is kept, the error shows literally and the apply button
    // works again; closing now refuses and cancels, bringing the count to 2.
    EXPECT_EQ(genre->text(), u"Jazz"_s);
    auto* message = child<QLabel>(sheet, u"sharedMetadata.message"_s);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text(), u"<b>Disk full</b>"_s);
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_FALSE(sheet.close());
    EXPECT_EQ(cancels.count(), 2);
}

TEST(InspectorView, TypingWritesTheSongAndTitlesStayLiteral)
{
    Track song = sampleTrack(u"<b>x</b>"_s);
    // Building the view emits no edit, and the title label shows the markup as text.
    InspectorView view(song);
    QSignalSpy edits(&view, &InspectorView::trackEdited);
    EXPECT_EQ(edits.count(), 0);
    auto* title = child<QLabel>(view, u"inspector.title"_s);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), u"<b>x</b>"_s);
    QTest::keyClicks(child<QLineEdit>(view, u"inspector.artist"_s), u"Me"_s);
    // Two typed characters give two trackEdited signals, and the last one carries the whole artist
    // text "Me".
    ASSERT_EQ(edits.count(), 2);
    EXPECT_EQ(qvariant_cast<Track>(edits.last().at(0)).artist, u"Me"_s);
}

TEST(EditingSheets, ButtonsStayInViewWhileOnlyTheFieldsScroll)
{
    SongSheet song;
    FakeChooser chooser;
    BulkMetadataEditorSheet shared(
        { sampleTrack(u"A"_s), sampleTrack(u"B"_s) }, std::nullopt, false, &chooser, fakeLoad);
    // The same layout check runs on both sheets: each one's save or apply button against its own
    // scroll area.
    const std::pair<QDialog*, QString> sheets[] = { { song.sheet.get(), u"metadataEditor.save"_s },
        { &shared, u"sharedMetadata.apply"_s } };
    for (const auto& [sheet, saveName] : sheets) {
        sheet->show();
        // Lets the layouts settle before the button's geometry is read.
        QApplication::processEvents();
        auto* save = child<QPushButton>(*sheet, saveName);
        auto* scroll = sheet->findChild<QScrollArea*>();
        ASSERT_TRUE(save && scroll);
        // The button must sit outside the scroll area and lie wholly inside the sheet's rectangle.
        EXPECT_FALSE(scroll->isAncestorOf(save)) << saveName.toStdString();
        const QRect shown(save->mapTo(sheet, QPoint()), save->size());
        EXPECT_TRUE(sheet->rect().contains(shown)) << saveName.toStdString();
    }
}

TEST(EditingSheets, TabFromTheHeaderBringsTheFieldItReachesIntoView)
{
    applyEonAppearance();
    SongSheet f;
    // A height of 420 makes the fields overflow, so the scroll bar gets a nonzero maximum.
    f.sheet->resize(f.sheet->width(), 420);
    activate(*f.sheet);
    auto* scroll = f.sheet->findChild<QScrollArea*>();
    KIVO_WAIT_TRUE(scroll->verticalScrollBar()->maximum() > 0);
    // Scrolling to the bottom puts the top fields out of view, so Tab from the close button has to
    // bring them back.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // × is the last stop: Tab wraps round to the top of the scrolled fields.
    QWidget* close = child<QWidget>(*f.sheet, u"metadataEditor.close"_s);
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Tab);
    QWidget* reached = QApplication::focusWidget();
    ASSERT_TRUE(reached && scroll->widget()->isAncestorOf(reached));
    const QRect shown(reached->mapTo(scroll->viewport(), QPoint()), reached->size());
    // The reached field's rectangle, mapped into the viewport, must lie wholly inside it.
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << qPrintable(reached->objectName());
}

TEST(InspectorView, TheFileNameEndsInAnEllipsisOnOneLine)
{
    Track song = sampleTrack(u"Song"_s);
    song.filename = u"A very long file name that cannot fit in the inspector at all.flac"_s;
    InspectorView view(song);
    // At 220 wide the file name must be elided; the 900 height leaves room for every field, so no
    // scroll bar appears.
    view.resize(220, 900);
    view.show();
    QApplication::processEvents();
    auto* name = child<EonElidedLabel>(view, u"inspector.filename"_s);
    // text() keeps the full name, while shownText() ends in an ellipsis and fits the label's
    // width.
    EXPECT_EQ(name->text(), song.filename);
    EXPECT_TRUE(name->shownText().endsWith(u'\u2026')) << name->shownText().toStdString();
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->shownText()), name->width());
    // Everything fits: no scroll bar.
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
}
