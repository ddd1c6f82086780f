// The file chooser's own surfaces over its sample folder: the place it shows
// selected in the side list, the file list the keys reached (its ring and
// the row they are on), the typed path's completer and the notice a wrong
// path gets. Popups are windows of their own: each is grabbed and laid
// over the chooser where it opened.
#include "Gallery.h"
#include "ui/eon/EonAlert.h"
#include "ui/eon/EonFileDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace kivo::gallery {

namespace {

enum class ChooserState { selectedPlace, keysInList, completer, notFound };

class ChooserSample : public QWidget {
public:
    explicit ChooserSample(ChooserState state)
        : m_state(state)
    {
        QDir(m_folder.path()).mkdir(u"Live Sets"_s);
        for (const char* name : { "Aurora Lane - Glass Horizon.flac", "Copper Rain.mp3",
                 "Coastal Drive.flac", "Harbour Lights.m4a" }) {
            [[maybe_unused]] const bool made
                = QFile(m_folder.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
        }
        m_dialog = makeEonFileDialog(nullptr, u"Import Songs"_s, u"gallery"_s);
        m_dialog->setParent(this, Qt::Widget);
        m_dialog->setFileMode(QFileDialog::ExistingFiles);
        setEonFileDialogAcceptLabel(m_dialog, u"Import"_s);
        m_dialog->setNameFilter(u"Audio Files (*.flac *.m4a *.mp3)"_s);
        // The sample folder is a place of the side list, shown selected.
        m_dialog->setSidebarUrls(
            { QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile(m_folder.path()) });
        m_dialog->setDirectory(m_folder.path());
        auto* column = new QVBoxLayout(this);
        // Room below the chooser for the completer's list.
        column->setContentsMargins(0, 0, 0, m_state == ChooserState::completer ? 120 : 0);
        column->addWidget(m_dialog);
        if (m_state == ChooserState::keysInList) {
            QTimer::singleShot(80, this, [this] { tabIntoFiles(); });
        } else if (m_state != ChooserState::selectedPlace) {
            QTimer::singleShot(60, this, [this] { openPopup(); });
        }
    }

private:
    QLineEdit* nameField() const { return m_dialog->findChild<QLineEdit*>(u"fileNameEdit"_s); }

    // The files as Tab reaches them: the first row is the keys'.
    void tabIntoFiles()
    {
        QApplication::setActiveWindow(window());
        for (const char16_t* name : { u"treeView", u"listView" }) {
            auto* files = m_dialog->findChild<QAbstractItemView*>(QString::fromUtf16(name));
            if (files && files->isVisible()) {
                files->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }

    // Shows `popup`'s picture over the chooser where the popup opened.
    void lay(QWidget* popup)
    {
        auto* picture = new QLabel(this);
        picture->setPixmap(popup->grab());
        picture->setGeometry(QRect(mapFromGlobal(popup->pos()), popup->size()));
        picture->show();
        picture->raise();
    }

    void openPopup()
    {
        QLineEdit* name = nameField();
        if (m_state == ChooserState::completer) {
            name->setText(u"Co"_s);
            QCompleter* completer = name->completer();
            completer->setCompletionPrefix(u"Co"_s);
            completer->complete();
            if (QAbstractItemView* list = completer->popup(); list->isVisible()) {
                // The first match, reached with the Down key.
                list->setCurrentIndex(list->model()->index(0, 0));
                lay(list);
                list->hide();
            }
            return;
        }
        // The chooser's alert for a path that does not exist: grabbed, then
        // closed, and its picture laid over the chooser's middle.
        name->setText(m_folder.filePath(u"Night Ferries/Copper Rain.mp3"_s));
        static_cast<QDialog*>(m_dialog)->accept(); // the chooser checks the path
        QTimer::singleShot(20, this, [this] {
            if (auto* alert = m_dialog->findChild<EonAlert*>(); alert && alert->isVisible()) {
                const QPixmap picture = alert->grab();
                alert->done(QDialog::Accepted);
                auto* label = new QLabel(this);
                label->setPixmap(picture);
                label->setGeometry(QRect(
                    QPoint((width() - picture.width()) / 2, (height() - picture.height()) / 2),
                    picture.deviceIndependentSize().toSize()));
                label->show();
            }
        });
    }

    ChooserState m_state;
    QTemporaryDir m_folder;
    QFileDialog* m_dialog;
};

} // namespace

void addChooserPages(QList<Page>& pages)
{
    const std::pair<const char16_t*, ChooserState> states[] = {
        { u"eon-file-chooser-selected-place", ChooserState::selectedPlace },
        { u"eon-file-chooser-keys-in-files", ChooserState::keysInList },
        { u"eon-file-chooser-completer", ChooserState::completer },
        { u"eon-file-chooser-not-found", ChooserState::notFound },
    };
    for (const auto& [name, state] : states) {
        pages.append(
            { QString::fromUtf16(name), { 720, state == ChooserState::completer ? 560 : 440 },
                [state] { return std::make_unique<ChooserSample>(state); } });
    }
}

} // namespace kivo::gallery
