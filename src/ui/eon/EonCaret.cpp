/*
 * Draws a blinking caret bar of its own over whichever editable line edit, text edit or plain text
 * edit has focus. follow() rewires on every focus change: it drops the old connections and filter,
 * finds the editor and the widget its text is drawn in, moves the one bar there and links cursor,
 * text and scroll changes to restart(). place() sets the bar from the cursor rectangle; paints and
 * resizes of the host queue place() again.
 */
#include "ui/eon/EonCaret.h"

#include "ui/eon/EonPalette.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// The editor `focus` types into and the widget its text is drawn in.
std::pair<QWidget*, QWidget*> editorOf(QWidget* focus)
{
    // Read-only editors get no caret. A line edit draws its text in itself, the two text edits in
    // their viewport.
    if (auto* line = qobject_cast<QLineEdit*>(focus); line && !line->isReadOnly()) {
        return { line, line };
    }
    if (auto* text = qobject_cast<QTextEdit*>(focus); text && !text->isReadOnly()) {
        return { text, text->viewport() };
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus); plain && !plain->isReadOnly()) {
        return { plain, plain->viewport() };
    }
    return { nullptr, nullptr };
}

// Where the editor's cursor is, in the coordinates of the widget its text is
// drawn in.
QRect cursorRectOf(QWidget* editor)
{
    if (auto* text = qobject_cast<QTextEdit*>(editor)) {
        return text->cursorRect();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
        return plain->cursorRect();
    }
    // A line edit's cursor rectangle comes from its input-method query, in its own coordinates.
    return editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
}

} // namespace

EonCaret::EonCaret(QObject* parent)
    : QObject(parent)
    , m_blink(new QTimer(this))
{
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_shown = !m_shown;
        place();
    });
    connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    // focusChanged fires only on later changes, so the widget already focused is followed now.
    follow(QApplication::focusWidget());
}

EonCaret::~EonCaret()
{
    delete m_bar;
}

void EonCaret::follow(QWidget* focus)
{
    // The previous editor's signals and filter are dropped first, or its edits would keep moving
    // the caret.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    if (m_host) {
        m_host->removeEventFilter(this);
    }
    const auto [editor, host] = editorOf(focus);
    m_editor = editor;
    m_host = host;
    if (!host) {
        m_blink->stop();
        if (m_bar) {
            m_bar->hide();
        }
        return;
    }
    if (!m_bar) {
        m_bar = new QWidget(host);
        m_bar->setObjectName(u"eonCaret"_s);
        // Clicks pass through the bar to the editor beneath.
        m_bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_bar->setAutoFillBackground(true);
        // Else it takes the editor's role (Base) and fills with the field.
        m_bar->setBackgroundRole(QPalette::Window);
        QPalette palette = m_bar->palette();
        palette.setColor(QPalette::Window, eonTextPrimary());
        m_bar->setPalette(palette);
    } else if (m_bar->parentWidget() != host) {
        // One bar serves every editor: it moves into each new host.
        m_bar->setParent(host);
    }
    const auto moved = [this] { restart(); };
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        m_connections << connect(line, &QLineEdit::cursorPositionChanged, this, moved)
                      << connect(line, &QLineEdit::textChanged, this, moved)
                      << connect(line, &QLineEdit::selectionChanged, this, moved);
    } else if (auto* text = qobject_cast<QTextEdit*>(editor)) {
        m_connections << connect(text, &QTextEdit::cursorPositionChanged, this, moved)
                      << connect(text, &QTextEdit::textChanged, this, moved)
                      << connect(text->verticalScrollBar(), &QScrollBar::valueChanged, this, moved);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
        m_connections << connect(plain, &QPlainTextEdit::cursorPositionChanged, this, moved)
                      << connect(plain, &QPlainTextEdit::textChanged, this, moved)
                      << connect(
                             plain->verticalScrollBar(), &QScrollBar::valueChanged, this, moved);
    }
    // A line edit scrolls its text while it paints: the caret is placed again
    // after each paint.
    host->installEventFilter(this);
    restart();
}

void EonCaret::restart()
{
    m_shown = true;
    const int flash = QApplication::cursorFlashTime();
    // A flash time of zero or less means no blinking, and the caret stays shown. At 1000 ms it
    // toggles every 500 ms, so it is shown for half of each second.
    if (flash > 0) {
        m_blink->start(flash / 2);
    } else {
        m_blink->stop();
    }
    place();
}

void EonCaret::place()
{
    if (!m_bar || !m_host || !m_editor) {
        return;
    }
    // Qt's cursor rectangles pad the cursor's line by a few pixels each side.
    const QRect cursor = cursorRectOf(m_editor);
    // The padded rectangle is centred on: x 10 and width 5 give 10 + 3 = 13, and the bar's left
    // edge sits half the bar width before that.
    const int x = cursor.x() + (cursor.width() + 1) / 2;
    m_bar->setGeometry(x - width / 2, cursor.y(), width, cursor.height());
    m_bar->raise();
    // Hidden while the editor lacks focus or its window is not active, even in the shown half of a
    // blink.
    m_bar->setVisible(m_shown && m_editor->hasFocus() && m_editor->isActiveWindow());
}

bool EonCaret::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && (event->type() == QEvent::Paint || event->type() == QEvent::Resize)) {
        // Queued, so the bar is placed after the paint, once a line edit has scrolled its text.
        QMetaObject::invokeMethod(this, &EonCaret::place, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kivo
