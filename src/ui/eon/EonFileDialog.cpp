#include "ui/eon/EonFileDialog.h"

#include "model/UserDefaults.h"
#include "ui/eon/EonAlert.h"
#include "ui/eon/EonFileDialogLook.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// Main thread only, like every dialog.
std::shared_ptr<UserDefaults>& folderStore()
{
    static std::shared_ptr<UserDefaults> store;
    return store;
}

QHash<QString, QString>& lastFoldersThisRun()
{
    static QHash<QString, QString> folders;
    return folders;
}

QString folderKey(const QString& purpose)
{
    return u"fileChooser."_s + purpose + u".folder"_s;
}

QString lastFolder(const QString& purpose)
{
    if (const std::shared_ptr<UserDefaults>& store = folderStore()) {
        return store->stringValue(folderKey(purpose)).value_or(QString());
    }
    return lastFoldersThisRun().value(purpose);
}

void rememberFolder(const QString& purpose, const QString& folder)
{
    if (const std::shared_ptr<UserDefaults>& store = folderStore()) {
        // A folder that cannot be written costs only the next start's folder.
        store->setValue(folderKey(purpose), folder);
    } else {
        lastFoldersThisRun().insert(purpose, folder);
    }
}

// Where the next chooser opens: beside what was chosen, not wherever the
// dialog was browsing (a typed path or a folder picked inside another would
// be lost). A chosen folder's parent, so it can be picked again among its
// siblings; for files, their folder.
QString folderOfChoice(const QFileDialog& dialog)
{
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return {};
    }
    const QFileInfo first(chosen.first());
    if (dialog.fileMode() == QFileDialog::Directory) {
        return QFileInfo(first.absoluteFilePath()).path();
    }
    // Accepted with no file picked, a chooser reports the folder it shows.
    return first.isDir() ? first.absoluteFilePath() : first.absolutePath();
}

// The detail view's columns: Name gets the room its names need first (up to
// `nameShare` percent of the view), the other columns the width of their
// widest cell from what is left, down to their titles' width; Name stretches
// over any room to spare. They are fitted when a folder's entries arrive or
// the view's width changes rather than on every layout, so a large folder is
// measured once (the view samples a bounded number of rows).
constexpr int nameShare = 60;
constexpr QSize openingSize(860, 540);

void fitColumns(QTreeView& view)
{
    const QAbstractItemModel* model = view.model();
    QHeaderView* header = view.header();
    // The widest cell the view finds (QTreeView hides the call, not the answer).
    const auto widest = [&view](int column) {
        return static_cast<const QAbstractItemView&>(view).sizeHintForColumn(column);
    };
    const int columns = model->columnCount(view.rootIndex());
    QList<int> wanted;
    QList<int> least;
    int othersWanted = 0;
    int othersLeast = 0;
    for (int column = 1; column < columns; ++column) {
        const int title = header->sectionSizeHint(column);
        wanted << std::max(widest(column), title);
        least << title;
        othersWanted += wanted.last();
        othersLeast += least.last();
    }
    const int room = view.viewport()->width();
    // Name's claim goes up to most of the view, not all of it: one very long
    // name leaves the others readable.
    const int nameWanted
        = std::min(std::max(widest(0), header->sectionSizeHint(0)), room * nameShare / 100);
    // What the other columns give up, each in proportion to what it can.
    const int shortfall
        = std::clamp(nameWanted + othersWanted - room, 0, othersWanted - othersLeast);
    const int slack = othersWanted - othersLeast;
    for (int column = 1; column < columns; ++column) {
        const int index = column - 1;
        const int cut = slack > 0 ? shortfall * (wanted[index] - least[index]) / slack : 0;
        header->resizeSection(column, wanted[index] - cut);
    }
}

// The columns above, refitted on what changes them.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTreeView& view, QFileDialog& dialog)
        : QObject(&view)
        , m_view(view)
    {
        QHeaderView* header = view.header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        m_fitting.setSingleShot(true);
        m_fitting.setInterval(0);
        connect(&m_fitting, &QTimer::timeout, this, [this] { fitColumns(m_view); });
        const auto refit = [this] { m_fitting.start(); };
        QAbstractItemModel* model = view.model();
        connect(model, &QAbstractItemModel::rowsInserted, this, refit);
        connect(model, &QAbstractItemModel::dataChanged, this, refit);
        connect(model, &QAbstractItemModel::layoutChanged, this, refit);
        connect(model, &QAbstractItemModel::modelReset, this, refit);
        if (auto* files = qobject_cast<QFileSystemModel*>(model)) {
            connect(files, &QFileSystemModel::directoryLoaded, this, refit);
        }
        connect(&dialog, &QFileDialog::directoryEntered, this, refit);
        view.viewport()->installEventFilter(this);
        refit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            m_fitting.start();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView& m_view;
    QTimer m_fitting;
};

void fitColumnsToContent(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(u"treeView"_s);
    if (view && view->model()) {
        new ColumnFitter(*view, dialog);
    }
}

// The chooser: Qt's own, but a name that does not exist, or a file where a
// folder is wanted, is told in the Eon alert (Qt's is a stock message box in
// a loop of its own, or nothing).
class EonFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        const bool forFolders = fileMode() == QFileDialog::Directory;
        if (!forFolders && fileMode() != QFileDialog::ExistingFile
            && fileMode() != QFileDialog::ExistingFiles) {
            QFileDialog::accept();
            return;
        }
        for (const QString& path : chosen) {
            const QFileInfo info(path);
            const QString shown = QDir::toNativeSeparators(path);
            QString title;
            QString message;
            QString name;
            if (!info.exists()) {
                title = forFolders ? u"Folder Not Found"_s : u"File Not Found"_s;
                message
                    = u"\u201C%1\u201D does not exist. Check its name and try again."_s.arg(shown);
                name = u"chooserNotFound"_s;
            } else if (forFolders && !info.isDir()) {
                // Qt's folder chooser does nothing at all when given a file.
                title = u"Not a Folder"_s;
                message = u"\u201C%1\u201D is a file, not a folder. Choose a folder."_s.arg(shown);
                name = u"chooserNotAFolder"_s;
            } else {
                continue;
            }
            auto* alert = new EonAlert(title, message, this);
            alert->setObjectName(name);
            alert->open();
            return;
        }
        QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The mode and filters are set by now.
        useEonChooserLook(*this);
        QFileDialog::showEvent(event);
    }
};

} // namespace

void setEonFileDialogAcceptLabel(QFileDialog* dialog, const QString& label)
{
    dialog->setLabelText(QFileDialog::Accept, label);
    auto* box = dialog->findChild<QDialogButtonBox*>(u"buttonBox"_s);
    QPushButton* button = box
        ? box->button(dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                      : QDialogButtonBox::Save)
        : nullptr;
    if (!button) {
        return;
    }
    // The dialog relabels the button from these signals, connected before
    // ours: ours run after and put the label back.
    const auto keep = [button, label] {
        if (button->text() != label) {
            button->setText(label);
        }
    };
    if (auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)) {
        QObject::connect(name, &QLineEdit::textChanged, button, keep);
    }
    if (auto* list = dialog->findChild<QListView*>(u"listView"_s); list && list->selectionModel()) {
        QObject::connect(
            list->selectionModel(), &QItemSelectionModel::selectionChanged, button, keep);
    }
    QObject::connect(dialog, &QFileDialog::currentChanged, button, keep);
    QObject::connect(dialog, &QFileDialog::directoryEntered, button, keep);
    QObject::connect(dialog, &QFileDialog::filterSelected, button, keep);
}

void keepEonFileDialogFoldersIn(std::shared_ptr<UserDefaults> defaults)
{
    folderStore() = std::move(defaults);
}

QFileDialog* makeEonFileDialog(QWidget* parent, const QString& title, const QString& purpose)
{
    installEonChooserWords();
    auto* dialog = new EonFileDialog(parent ? parent->window() : nullptr, title);
    // Room for a song's long name beside its details, within the window.
    dialog->resize(parent ? openingSize.boundedTo(parent->window()->size()) : openingSize);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // A filter by its name ("Audio Files"), not its list of patterns.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString last = lastFolder(purpose);
    dialog->setDirectory(!last.isEmpty() && QDir::isAbsolutePath(last) && QDir(last).exists()
            ? last
            : QDir::homePath());
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, purpose](int result) {
        if (result == QDialog::Accepted) {
            const QString folder = folderOfChoice(*dialog);
            if (!folder.isEmpty()) {
                rememberFolder(purpose, folder);
            }
        }
    });
    fitColumnsToContent(*dialog);
    return dialog;
}

} // namespace kivo
