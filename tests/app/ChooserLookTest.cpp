// The program's two import choosers, driven as the user drives them: each
// opens where it was last used, its accept button keeps one label, it speaks
// the program's words, tells of a missing path in the Eon alert and gives
// the names their room.
#include "app/FolderChooser.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "ui/eon/EonAlert.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonFileDialog.h"
#include "ui/library/ImportFileChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

class ChooserLookTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        applyEonAppearance();
        keepEonFileDialogFoldersIn(std::make_shared<SettingsUserDefaults>(path(u"s.json"_s)));
        QDir().mkpath(path(u"Music/Album"_s));
        QDir().mkpath(path(u"Collection/Rock"_s));
        writeFile(u"Music/Album/Song.mp3"_s, "x");
    }
    void TearDown() override { keepEonFileDialogFoldersIn(nullptr); }

    // The chooser each call opens, as the user sees it.
    QFileDialog* openFiles()
    {
        m_files.chooseAudioFiles(&m_window, [](QList<QUrl>) {});
        return m_window.findChild<QFileDialog*>();
    }
    QFileDialog* openFolders()
    {
        m_folders.chooseFolders(&m_window, [](QList<QUrl>) {});
        return m_window.findChild<QFileDialog*>();
    }
    static QString folderOf(QFileDialog* dialog) { return dialog->directory().absolutePath(); }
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
    for (const bool forFolders : { false, true }) {
        SCOPED_TRACE(forFolders);
        QFileDialog* dialog = forFolders ? openFolders() : openFiles();
        ASSERT_NE(dialog, nullptr);
        QPushButton* accept
            = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        const QString label = accept->text();
        EXPECT_EQ(label, forFolders ? u"&Choose"_s : u"Import"_s);
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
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
        KIVO_WAIT_TRUE(dialog->isVisible());
        const auto* types = dialog->findChild<QComboBox*>(u"fileTypeCombo"_s);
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
        EXPECT_FALSE(words.join(u' ').contains(u"irector"_s)) << words.join(u' ').toStdString();
        if (forFolders) {
            EXPECT_TRUE(words.contains(u"Folder:"_s)) << words.join(u' ').toStdString();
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
        EXPECT_EQ(alert->title(), forFolders ? u"Folder Not Found" : u"File Not Found");
        alert->button(EonAlert::Role::accept)->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected); // nothing chosen yet
        delete dialog;
    }
}

TEST_F(ChooserLookTest, NamesGetTheRoomFirst)
{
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
