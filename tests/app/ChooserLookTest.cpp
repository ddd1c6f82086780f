// The program's two import choosers, driven as the user drives them: each
// opens where it was last used, its accept button keeps one label, it speaks
// the program's words with its buttons on one row, tells of a missing path
// or a file given for a folder in the Eon alert, asks before deleting in it,
// closes its completer's list when the folder opens and gives the names
// their room.
#include "app/FolderChooser.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "ui/eon/EonAlert.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonFileDialog.h"
#include "ui/eon/EonFocusHalo.h"
#include "ui/eon/EonFocusRing.h"
#include "ui/library/ImportFileChooser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Each test gets a fresh temporary folder holding Music/Album/Song.mp3 and an empty
// Collection/Rock, and one chooser of each kind parented to m_window, so findChild on the window
// finds the dialog a chooser has just opened.
class ChooserLookTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        applyEonAppearance();
        // The choosers' remembered folders are kept in a settings file inside the temporary
        // folder, so each test starts with none remembered; TearDown passes nullptr to detach that
        // store again.
        keepEonFileDialogFoldersIn(std::make_shared<SettingsUserDefaults>(path(u"s.json"_s)));
        QDir().mkpath(path(u"Music/Album"_s));
        QDir().mkpath(path(u"Collection/Rock"_s));
        // Song.mp3 is the file the reopen test chooses and the file the delete test removes.
        writeFile(u"Music/Album/Song.mp3"_s, "x");
    }
    void TearDown() override { keepEonFileDialogFoldersIn(nullptr); }

    // The chooser each call opens, as the user sees it.
    QFileDialog* openFiles()
    {
        // The chosen URLs are ignored because these tests look only at the dialog. Each test
        // deletes its dialog before opening the next one, so the window has just one QFileDialog
        // child for findChild to return.
        m_files.chooseAudioFiles(&m_window, [](QList<QUrl>) {});
        return m_window.findChild<QFileDialog*>();
    }
    QFileDialog* openFolders()
    {
        m_folders.chooseFolders(&m_window, [](QList<QUrl>) {});
        return m_window.findChild<QFileDialog*>();
    }
    static QString folderOf(QFileDialog* dialog) { return dialog->directory().absolutePath(); }
    // Selecting the path and ending the dialog as Accepted is the step that makes the chooser
    // remember a folder. Deleting the dialog stops it from being found by the next open.
    static void choose(QFileDialog* dialog, const QString& what)
    {
        dialog->selectFile(what);
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        delete dialog;
    }

    QWidget m_window;
    DialogImportFileChooser m_files;
    DialogFolderChooser m_folders;
};

// Both choosers start in the home folder. After the file chooser takes Music/Album/Song.mp3, it
// reopens in Music/Album, the file's folder. After the folder chooser takes Collection/Rock, it
// reopens in Collection, the parent of the chosen folder. Each chooser keeps its own folder, so
// choosing a file never moves the folder chooser.
TEST_F(ChooserLookTest, EachChooserReopensInItsOwnLastFolder)
{
    QFileDialog* files = openFiles();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(folderOf(files), QDir::home().absolutePath());
    choose(files, path(u"Music/Album/Song.mp3"_s));

    QFileDialog* folders = openFolders();
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folderOf(folders), QDir::home().absolutePath()); // not the files' folder
    choose(folders, path(u"Collection/Rock"_s));

    files = openFiles();
    EXPECT_EQ(folderOf(files), path(u"Music/Album"_s));
    delete files;
    folders = openFolders();
    EXPECT_EQ(folderOf(folders), path(u"Collection"_s));
    delete folders;
}

TEST_F(ChooserLookTest, TheAcceptButtonKeepsItsLabelWhileAFolderIsTyped)
{
    // The same checks run for the file chooser (false) and then for the folder chooser (true);
    // SCOPED_TRACE shows which one failed.
    for (const bool forFolders : { false, true }) {
        SCOPED_TRACE(forFolders);
        QFileDialog* dialog = forFolders ? openFolders() : openFiles();
        ASSERT_NE(dialog, nullptr);
        QPushButton* accept
            = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        const QString label = accept->text();
        // The ampersand in "&Choose" marks the mnemonic letter. The file chooser's "Import" has
        // none.
        EXPECT_EQ(label, forFolders ? u"&Choose"_s : u"Import"_s);
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        // The typed text is first a folder and then a file. Neither one may change the label read
        // before typing.
        name->setText(path(u"Collection"_s));
        EXPECT_EQ(accept->text(), label);
        name->setText(path(u"Music/Album/Song.mp3"_s));
        EXPECT_EQ(accept->text(), label);
        delete dialog;
    }
}

TEST_F(ChooserLookTest, TheChoosersSpeakOfFoldersAndShowNoTypeBoxForOneChoice)
{
    for (const bool forFolders : { false, true }) {
        SCOPED_TRACE(forFolders);
        m_window.show();
        QFileDialog* dialog = forFolders ? openFolders() : openFiles();
        ASSERT_NE(dialog, nullptr);
        // The checks below read isVisible, so the dialog has to be shown on screen first.
        KIVO_WAIT_TRUE(dialog->isVisible());
        const auto* types = dialog->findChild<QComboBox*>(u"fileTypeCombo"_s);
        // There is only one file type, so the type box and its label stay hidden. The file chooser
        // still names that type "Audio Files".
        EXPECT_FALSE(types->isVisible());
        EXPECT_FALSE(dialog->findChild<QLabel*>(u"fileTypeLabel"_s)->isVisible());
        if (!forFolders) {
            EXPECT_EQ(types->itemText(0), u"Audio Files"); // its name, not its patterns
        }
        QStringList words;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                words << label->text();
            }
        }
        // The fragment "irector" matches both "Directory" and "directory", so any visible label
        // that still uses the word fails here.
        EXPECT_FALSE(words.join(u' ').contains(u"irector"_s)) << words.join(u' ').toStdString();
        EXPECT_TRUE(words.contains(u"Where:"_s)) << words.join(u' ').toStdString();
        if (forFolders) {
            EXPECT_TRUE(words.contains(u"Folder:"_s)) << words.join(u' ').toStdString();
        }
        // The location list, once there is somewhere to go back to.
        dialog->setDirectory(path(u"Music"_s));
        dialog->setDirectory(path(u"Collection"_s));
        auto* where = dialog->findChild<QComboBox*>(u"lookInCombo"_s);
        where->showPopup();
        QStringList places;
        for (int row = 0; row < where->count(); ++row) {
            places << where->itemText(row);
        }
        where->hidePopup();
        EXPECT_TRUE(places.contains(u"Recent Folders"_s)) << places.join(u'|').toStdString();
        EXPECT_FALSE(places.contains(u"Recent Places"_s));
        // Accept and Cancel side by side, not Cancel alone on a row of its own.
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // The geometry is polled until the layout settles. Cancel and Open must share a top edge
        // but must not share a left edge, which rules out two buttons stacked on top of each
        // other.
        KIVO_WAIT_TRUE(buttons->button(QDialogButtonBox::Cancel)->geometry().top()
            == buttons->button(QDialogButtonBox::Open)->geometry().top());
        EXPECT_NE(buttons->button(QDialogButtonBox::Cancel)->geometry().left(),
            buttons->button(QDialogButtonBox::Open)->geometry().left());
        // Each label next to its field.
        for (const auto& [label, field] : { std::pair { u"lookInLabel"_s, u"lookInCombo"_s },
                 std::pair { u"fileNameLabel"_s, u"fileNameEdit"_s } }) {
            const auto* text = dialog->findChild<QLabel*>(label);
            const auto* box = dialog->findChild<QWidget*>(field);
            const QRect drawn = text->contentsRect();
            const int textRight = text->mapTo(dialog, drawn.topLeft()).x()
                + QStyle::alignedRect(
                    text->layoutDirection(), text->alignment(), text->sizeHint(), drawn)
                      .right();
            const int fieldLeft = box->mapTo(dialog, QPoint()).x();
            EXPECT_LE(fieldLeft - textRight, 12) << qPrintable(text->text());
            EXPECT_GE(fieldLeft - textRight, 0) << qPrintable(text->text());
        }
        delete dialog;
    }
}

TEST_F(ChooserLookTest, APathThatDoesNotExistIsToldInTheEonAlertAndTheChooserStays)
{
    for (const bool forFolders : { false, true }) {
        SCOPED_TRACE(forFolders);
        m_window.show();
        QFileDialog* dialog = forFolders ? openFolders() : openFiles();
        ASSERT_NE(dialog, nullptr);
        const QString missing = path(u"Music/Gone Away"_s);
        dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(missing);
        // The timer is parented to the dialog, so it dies with it. After 500 ms it closes any
        // QMessageBox that is still modal; the EonAlert checks then fail instead of the test
        // hanging.
        QTimer::singleShot(500, dialog, [] {
            // A stock box would sit in a loop of its own: end it, so the case fails rather than
            // hangs.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->done(0);
            }
        });
        // What the chooser's Return and Open ask once a name is typed.
        static_cast<QDialog*>(dialog)->accept();
        auto* alert = dialog->findChild<EonAlert*>();
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_TRUE(alert->message().contains(missing)) << alert->message().toStdString();
        // The title follows the chooser's kind, while the message must quote the full missing
        // path.
        EXPECT_EQ(alert->title(), forFolders ? u"Folder Not Found" : u"File Not Found");
        alert->button(EonAlert::Role::accept)->click();
        EXPECT_TRUE(dialog->isVisible());
        // done(Accepted) never ran, so the result is still the Rejected it had from the start.
        EXPECT_EQ(dialog->result(), QDialog::Rejected); // nothing chosen yet
        delete dialog;
    }
}

TEST_F(ChooserLookTest, AFilesPathInTheFolderChooserIsToldToBeNoFolder)
{
    m_window.show();
    QFileDialog* dialog = openFolders();
    ASSERT_NE(dialog, nullptr);
    const QString file = path(u"Music/Album/Song.mp3"_s);
    dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(file);
    static_cast<QDialog*>(dialog)->accept();
    // The alert is looked up by object name, so it has to be the not-a-folder alert and not the
    // missing-path one.
    auto* alert = dialog->findChild<EonAlert*>(u"chooserNotAFolder"_s);
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->title(), u"Not a Folder");
    EXPECT_TRUE(alert->message().contains(file)) << alert->message().toStdString();
    alert->button(EonAlert::Role::accept)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    delete dialog;
}

TEST_F(ChooserLookTest, DeleteAsksInTheEonAlertAndDeletesOnlyWhenTold)
{
    writeFile(u"Music/Album/Other.mp3"_s, "x");
    m_window.show();
    QFileDialog* dialog = openFiles();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(path(u"Music/Album"_s));
    auto* list = dialog->findChild<QListView*>(u"listView"_s);
    KIVO_WAIT_TRUE(list->model()->rowCount(list->rootIndex()) == 2);
    // A stock box sits in a loop of its own: end it, so the case fails rather than hangs.
    QTimer stockBoxes;
    QObject::connect(&stockBoxes, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->done(QMessageBox::No);
        }
    });
    stockBoxes.start(200);
    // If several shortcuts are bound to the Delete key, the last one found is used.
    QShortcut* deleteKey = nullptr;
    for (QShortcut* shortcut : dialog->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(QKeySequence::Delete)) {
            deleteKey = shortcut;
        }
    }
    ASSERT_NE(deleteKey, nullptr);
    auto* deleteItem = dialog->findChild<QAction*>(u"qt_delete_action"_s);
    ASSERT_NE(deleteItem, nullptr);
    deleteItem->setEnabled(true); // as the list's menu does over a file that may go
    // On the first pass the Delete key opens the alert and Cancel keeps the file. On the second
    // pass the menu action opens it and the destructive button removes Song.mp3. Other.mp3 must
    // survive both passes.
    for (const bool confirmed : { false, true }) {
        SCOPED_TRACE(confirmed);
        list->setCurrentIndex(
            qobject_cast<QFileSystemModel*>(list->model())->index(path(u"Music/Album/Song.mp3"_s)));
        // The Delete key, then the list's menu item.
        if (confirmed) {
            deleteItem->trigger();
        } else {
            Q_EMIT deleteKey->activated();
        }
        auto* alert = dialog->findChild<EonAlert*>(u"chooserDelete"_s);
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->title(), u"Delete File Permanently?");
        EXPECT_TRUE(alert->message().contains(u"\u201CSong.mp3\u201D"_s));
        // Cancel is the default button, so pressing Return in the alert keeps the file.
        EXPECT_EQ(alert->defaultButton(), alert->button(EonAlert::Role::cancel));
        alert->button(confirmed ? EonAlert::Role::destructive : EonAlert::Role::cancel)->click();
        // The pass waits until the alert is gone; otherwise the next pass's findChild could return
        // this alert.
        KIVO_WAIT_TRUE(!dialog->findChild<EonAlert*>(u"chooserDelete"_s));
        EXPECT_EQ(QFileInfo::exists(path(u"Music/Album/Song.mp3"_s)), !confirmed);
        EXPECT_TRUE(QFileInfo::exists(path(u"Music/Album/Other.mp3"_s)));
    }
    delete dialog;
}

TEST_F(ChooserLookTest, TheCompletersListClosesWhenItsFolderOpens)
{
    m_window.show();
    QFileDialog* dialog = openFiles();
    ASSERT_NE(dialog, nullptr);
    // path(QString()) is the temporary folder itself, so the relative text typed below resolves
    // inside it.
    dialog->setDirectory(path(QString()));
    KIVO_WAIT_TRUE(dialog->isVisible());
    QApplication::setActiveWindow(dialog);
    auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
    QCompleter* completer = name->completer();
    ASSERT_NE(completer, nullptr);
    name->setFocus();
    // Typed, its list shows the folder's songs; Return opens the folder.
    QTest::keyClicks(name, u"Music/Album/"_s);
    // The completer has no rows until the file system model has read the folder, so this waits for
    // rows before opening the list.
    KIVO_WAIT_TRUE(completer->completionCount() > 0); // once the folder has loaded
    completer->complete();
    ASSERT_TRUE(completer->popup()->isVisible());
    QTest::keyClick(name, Qt::Key_Return);
    KIVO_WAIT_EQ(dialog->directory().absolutePath(), path(u"Music/Album"_s));
    // Opening the folder on Return must also close the completer's list.
    KIVO_WAIT_TRUE(!completer->popup()->isVisible());
    // Qt's completer lists the opened folder again once it has loaded.
    completer->complete();
    KIVO_WAIT_TRUE(!completer->popup()->isVisible());
    EXPECT_TRUE(dialog->isVisible());
    delete dialog;
}

TEST_F(ChooserLookTest, EachListIsRingedWholeWhenTheKeysFocusIt)
{
    m_window.show();
    QFileDialog* dialog = openFiles();
    ASSERT_NE(dialog, nullptr);
    KIVO_WAIT_TRUE(dialog->isVisible());
    QApplication::setActiveWindow(dialog);
    QStringList unringed;
    // Hidden views, and views that Tab cannot reach, are skipped. Every other view must get a halo
    // child whose layer is visible while the view has keyboard focus.
    for (QAbstractItemView* list : dialog->findChildren<QAbstractItemView*>()) {
        if (!list->isVisible() || !(list->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        list->setFocus(Qt::TabFocusReason);
        KIVO_WAIT_TRUE(list->hasFocus());
        const auto* halo = list->findChild<EonFocusHalo*>();
        if (!halo || !halo->layer() || !halo->layer()->isVisible()) {
            unringed << list->objectName();
        }
    }
    // The failing names are joined into one string, so a failure message lists every view that had
    // no ring.
    EXPECT_EQ(unringed.join(u',').toStdString(), "");
    delete dialog;
}

TEST_F(ChooserLookTest, TheFileListMarksTheRowTheKeysAreOnFromTheFirst)
{
    writeFile(u"Music/Album/Other.mp3"_s, "x");
    m_window.show();
    QFileDialog* dialog = openFiles();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(path(u"Music/Album"_s));
    KIVO_WAIT_TRUE(dialog->isVisible());
    QApplication::setActiveWindow(dialog);
    // The files as the chooser shows them, in a list or with details.
    QAbstractItemView* list = dialog->findChild<QListView*>(u"listView"_s);
    // The files are in the list view or the detail tree, depending on the view mode the dialog
    // opened in.
    if (!list->isVisible()) {
        list = dialog->findChild<QTreeView*>(u"treeView"_s);
    }
    KIVO_WAIT_TRUE(list->model()->rowCount(list->rootIndex()) == 2);
    list->setFocus(Qt::TabFocusReason);
    KIVO_WAIT_TRUE(list->hasFocus());
    // Pixels of the ring's colour in a row: its mark's edge.
    const auto markOf = [list](int row) {
        const QRect place = list->visualRect(list->model()->index(row, 0, list->rootIndex()));
        const QImage image = list->viewport()->grab(place).toImage();
        const QColor ring = EonFocusRing::colour();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor seen = image.pixelColor(x, y);
                count += std::abs(seen.red() - ring.red()) + std::abs(seen.green() - ring.green())
                        + std::abs(seen.blue() - ring.blue())
                    < 90;
            }
        }
        return count;
    };
    // On arrival the first row is the keys' and shows it; Down goes to the second.
    EXPECT_EQ(list->currentIndex().row(), 0);
    // A margin of 40 pixels keeps stray ring-coloured pixels elsewhere from passing as a mark. The
    // first row must be marked before any key is pressed, and after Down the mark must move to the
    // second row.
    EXPECT_GT(markOf(0), markOf(1) + 40);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_GT(markOf(1), markOf(0) + 40);
    delete dialog;
}

TEST_F(ChooserLookTest, NamesGetTheRoomFirst)
{
    // The name is long enough that the Name column cannot show it at its default width.
    const QString longName = u"Aurora Lane - Glass Horizon (Live at the Harbour, 2019).ogg"_s;
    writeFile(u"Music/Album/"_s + longName, "x");
    m_window.show();
    QFileDialog* dialog = openFiles();
    ASSERT_NE(dialog, nullptr);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setDirectory(path(u"Music/Album"_s));
    auto* view = dialog->findChild<QTreeView*>(u"treeView"_s);
    KIVO_WAIT_TRUE(view->model()->rowCount(view->rootIndex()) == 2);
    QHeaderView* header = view->header();
    const auto nameWidth
        = [view] { return static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(0); };
    // The other columns give up room down to their titles before Name cuts a name.
    KIVO_WAIT_TRUE(header->sectionSize(0) >= nameWidth()
        || header->sectionSize(3) <= header->sectionSizeHint(3));
    EXPECT_GT(header->sectionSize(0), header->sectionSize(3));
    delete dialog;
}

} // namespace
