#include "ui/eon/EonFileDialogLook.h"

#include "ui/eon/EonAlert.h"
#include "ui/eon/EonFocusHalo.h"
#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonMetrics.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// The texts Qt's chooser builds where no label of ours reaches (the
// location list's "Recent Places" is made each time the list opens).
class ChooserWords : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(
        const char* context, const char* source, const char* /*disambiguation*/, int) const override
    {
        if (qstrcmp(context, "QFileDialog") == 0 && qstrcmp(source, "Recent Places") == 0) {
            return u"Recent Folders"_s;
        }
        return {};
    }
};

void speakOwnWords(QFileDialog& dialog)
{
    dialog.setLabelText(QFileDialog::LookIn, u"Where:"_s);
    if (dialog.fileMode() == QFileDialog::Directory) {
        dialog.setLabelText(QFileDialog::FileName, u"Folder:"_s);
    }
    if (auto* up = dialog.findChild<QToolButton*>(u"toParentButton"_s)) {
        up->setToolTip(u"Enclosing Folder"_s);
        up->setAccessibleName(u"Enclosing Folder"_s);
    }
    auto* types = dialog.findChild<QComboBox*>(u"fileTypeCombo"_s);
    auto* typesLabel = dialog.findChild<QLabel*>(u"fileTypeLabel"_s);
    if (types && typesLabel) {
        const bool oneChoice = dialog.fileMode() == QFileDialog::Directory || types->count() <= 1;
        types->setVisible(!oneChoice);
        typesLabel->setVisible(!oneChoice);
    }
}

// Qt stacks the buttons beside the name and type fields, so Cancel stands
// alone on the type row; the fields take the whole width instead and the
// buttons a row of their own under them.
void buttonsOnOneRow(QFileDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    auto* box = dialog.findChild<QDialogButtonBox*>(u"buttonBox"_s);
    if (!grid || !box || grid->indexOf(box) < 0 || box->orientation() == Qt::Horizontal) {
        return;
    }
    const int rows = grid->rowCount();
    const int columns = grid->columnCount();
    grid->removeWidget(box);
    box->setOrientation(Qt::Horizontal);
    for (QWidget* field : { static_cast<QWidget*>(dialog.findChild<QLineEdit*>(u"fileNameEdit"_s)),
             static_cast<QWidget*>(dialog.findChild<QComboBox*>(u"fileTypeCombo"_s)) }) {
        const int index = field ? grid->indexOf(field) : -1;
        if (index < 0) {
            continue;
        }
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        grid->removeWidget(field);
        grid->addWidget(field, row, column, rowSpan, columns - column);
    }
    // Under the fields only: across the labels' column too, its width would
    // be shared out to that column and part the labels from their fields.
    grid->addWidget(box, rows, 1, 1, columns - 1);
}

// Each label ends where its field starts, whichever label is the longest,
// and the labels' column is only as wide as they are: the fields take what
// the window has to spare.
void labelsBesideFields(QFileDialog& dialog)
{
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()); grid && grid->columnCount() > 1) {
        grid->setColumnStretch(1, 1);
    }
    for (const char16_t* name : { u"lookInLabel", u"fileNameLabel", u"fileTypeLabel" }) {
        if (auto* label = dialog.findChild<QLabel*>(QString::fromUtf16(name))) {
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

// The view's own delegate, told that no cell has the focus: the ring goes
// round the whole list (a cell's ring hugs its text and vanishes on the
// selection's fill). The row the keys are on keeps a mark of its own, a
// wash with an edge that stays on the selection's fill: Qt makes the first
// row current as the list gets the focus without selecting it, and the
// focus frame was all that showed it.
class NoCellRing : public QAbstractItemDelegate {
public:
    NoCellRing(QAbstractItemDelegate& own, QObject* parent)
        : QAbstractItemDelegate(parent)
        , m_own(&own)
    {
        connect(&own, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
        connect(
            &own, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
        connect(&own, &QAbstractItemDelegate::sizeHintChanged, this,
            &QAbstractItemDelegate::sizeHintChanged);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        QStyleOptionViewItem unringed = option;
        unringed.state &= ~QStyle::State_HasFocus;
        const bool current = option.state & QStyle::State_HasFocus;
        if (current) {
            paintCurrentRowMark(*painter, option, currentRowColour(0.16), Qt::NoPen);
        }
        m_own->paint(painter, unringed, index);
        if (current) {
            paintCurrentRowMark(*painter, option, Qt::NoBrush, QPen(currentRowColour(0.85), 1));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_own->sizeHint(option, index);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        return m_own->createEditor(parent, option, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        m_own->destroyEditor(editor, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        m_own->setEditorData(editor, index);
    }
    void setModelData(
        QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        m_own->setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        m_own->updateEditorGeometry(editor, option, index);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        return m_own->editorEvent(event, model, option, index);
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        return m_own->helpEvent(event, view, option, index);
    }

private:
    // One rounded shape along the row, whose cells (with details, one per
    // column) each paint their part of it: the shape runs on past the cell's
    // sides where the row goes on, cut at the cell.
    static void paintCurrentRowMark(
        QPainter& painter, const QStyleOptionViewItem& cell, const QBrush& fill, const QPen& edge)
    {
        using Position = QStyleOptionViewItem::ViewItemPosition;
        const double radius = eon::compactCornerRadius;
        const bool first = cell.viewItemPosition == Position::Beginning
            || cell.viewItemPosition == Position::OnlyOne
            || cell.viewItemPosition == Position::Invalid;
        const bool last = cell.viewItemPosition == Position::End
            || cell.viewItemPosition == Position::OnlyOne
            || cell.viewItemPosition == Position::Invalid;
        const QRectF shape = QRectF(cell.rect).adjusted(
            first ? 0.5 : -2 * radius, 0.5, last ? -0.5 : 2 * radius, -0.5);
        painter.save();
        painter.setClipRect(cell.rect, Qt::IntersectClip);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(fill);
        painter.setPen(edge);
        painter.drawRoundedRect(shape, radius, radius);
        painter.restore();
    }

    static QColor currentRowColour(double opacity)
    {
        QColor colour = EonFocusRing::colour();
        colour.setAlphaF(float(opacity));
        return colour;
    }

    QPointer<QAbstractItemDelegate> m_own;
};

void ringWholeLists(QFileDialog& dialog)
{
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        // The completer's list is a popup of the name field, not a Tab stop.
        // A header draws its own ring.
        if (view->isWindow() || qobject_cast<QHeaderView*>(view)
            || !(view->focusPolicy() & Qt::TabFocus)
            || view->findChild<EonFocusHalo*>(QString(), Qt::FindDirectChildrenOnly)) {
            continue;
        }
        new EonFocusHalo(view, eon::controlCornerRadius);
        // The row the keys are on is marked along its whole width.
        if (auto* tree = qobject_cast<QTreeView*>(view)) {
            tree->setAllColumnsShowFocus(true);
        }
        if (QAbstractItemDelegate* own = view->itemDelegate()) {
            view->setItemDelegate(new NoCellRing(*own, view));
        }
    }
}

// Deletes what the chooser's list has selected, after asking; tells of what
// could not be deleted.
void deleteSelected(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QListView*>(u"listView"_s);
    if (dialog.testOption(QFileDialog::ReadOnly) || !list || !list->selectionModel()) {
        return;
    }
    QStringList paths;
    for (const QModelIndex& row : list->selectionModel()->selectedRows()) {
        const QString path = row.data(QFileSystemModel::FilePathRole).toString();
        if (row != list->rootIndex() && !path.isEmpty()) {
            paths << path;
        }
    }
    if (paths.isEmpty()) {
        return;
    }
    const bool one = paths.size() == 1;
    const QFileInfo first(paths.first());
    const QString title = !one                ? u"Delete %1 Items Permanently?"_s.arg(paths.size())
        : first.isDir() && !first.isSymLink() ? u"Delete Folder Permanently?"_s
                                              : u"Delete File Permanently?"_s;
    const QString message = one
        ? u"\u201C%1\u201D will be deleted from disk. This cannot be undone."_s.arg(
            first.fileName())
        : u"The %1 selected items will be deleted from disk. This cannot be undone."_s.arg(
            paths.size());
    auto* alert = new EonAlert(title, message, &dialog);
    alert->setObjectName(u"chooserDelete"_s);
    alert->setDefaultButton(alert->addButton(u"Cancel"_s, EonAlert::Role::cancel));
    alert->addButton(u"Delete Permanently"_s, EonAlert::Role::destructive);
    QObject::connect(alert, &QDialog::finished, &dialog, [alert, paths, &dialog] {
        if (alert->clickedRole() != EonAlert::Role::destructive) {
            return;
        }
        QStringList failures;
        for (const QString& path : paths) {
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink()) {
                // Only an empty folder, as Qt's chooser: nothing inside goes unseen.
                if (!QDir().rmdir(path)) {
                    failures << u"\u201C%1\u201D could not be deleted: only an empty folder "
                                "can be deleted here."_s.arg(info.fileName());
                }
            } else if (QFile file(path); !file.remove()) {
                failures << u"\u201C%1\u201D could not be deleted: %2."_s.arg(
                    info.fileName(), file.errorString());
            }
        }
        if (!failures.isEmpty()) {
            auto* failed = new EonAlert(u"Could Not Delete"_s, failures.join(u'\n'), &dialog);
            failed->setObjectName(u"chooserDeleteFailed"_s);
            failed->open();
        }
    });
    alert->open();
}

void deleteWithEonAlert(QFileDialog& dialog)
{
    QPointer<QFileDialog> guarded(&dialog);
    const auto ask = [guarded] {
        if (guarded) {
            deleteSelected(*guarded);
        }
    };
    for (QShortcut* shortcut : dialog.findChildren<QShortcut*>()) {
        if (shortcut->keys().contains(QKeySequence(QKeySequence::Delete))
            && !shortcut->property("eonAsks").toBool()) {
            QObject::disconnect(shortcut, &QShortcut::activated, nullptr, nullptr);
            QObject::connect(shortcut, &QShortcut::activated, &dialog, ask);
            shortcut->setProperty("eonAsks", true);
        }
    }
    if (auto* action = dialog.findChild<QAction*>(u"qt_delete_action"_s);
        action && !action->property("eonAsks").toBool()) {
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, &dialog, ask);
        action->setProperty("eonAsks", true);
    }
}

// Typed "Music/" and Return open the folder; its list of completions has
// nothing left to complete. Qt's completer opens the list again as the
// folder opens, before the field is emptied, and once more when the folder
// it was completing has loaded: a list over an empty field is closed.
class CompleterCloser : public QObject {
public:
    CompleterCloser(QLineEdit& name, QFileDialog& dialog)
        : QObject(&name)
        , m_name(name)
    {
        QCompleter* completer = name.completer();
        m_popup = completer ? completer->popup() : nullptr;
        if (!m_popup) {
            return;
        }
        m_popup->installEventFilter(this);
        connect(&dialog, &QFileDialog::directoryEntered, this, [this] { closeLater(); });
        connect(&name, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (text.isEmpty()) {
                closeLater();
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_popup && event->type() == QEvent::Show && m_name.text().isEmpty()) {
            closeLater();
        }
        return false;
    }

private:
    // After what else this turn does to the list.
    void closeLater()
    {
        QTimer::singleShot(0, this, [this] {
            if (m_popup && m_popup->isVisible() && m_name.text().isEmpty()) {
                m_popup->hide();
            }
        });
    }

    QLineEdit& m_name;
    QPointer<QAbstractItemView> m_popup;
};

void closeCompleterOnEntering(QFileDialog& dialog)
{
    auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
    if (name && !dialog.property("eonClosesCompleter").toBool()) {
        dialog.setProperty("eonClosesCompleter", true);
        new CompleterCloser(*name, dialog);
    }
}

} // namespace

void installEonChooserWords()
{
    static bool installed = false;
    if (!installed && QCoreApplication::instance()) {
        QCoreApplication::installTranslator(new ChooserWords(QCoreApplication::instance()));
        installed = true;
    }
}

void useEonChooserLook(QFileDialog& dialog)
{
    speakOwnWords(dialog);
    buttonsOnOneRow(dialog);
    labelsBesideFields(dialog);
    ringWholeLists(dialog);
    deleteWithEonAlert(dialog);
    closeCompleterOnEntering(dialog);
}

} // namespace kivo
