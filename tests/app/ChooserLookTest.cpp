// The program's two import choosers, driven as the user drives them: each
// opens where it was last used, and its accept button keeps one label.
#include "app/FolderChooser.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonFileDialog.h"
#include "ui/library/ImportFileChooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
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

} // namespace
