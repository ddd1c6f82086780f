#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

namespace kivo {

// The text caret of every editable field, drawn in the kit's text colour.
// Qt draws its own caret by inverting the pixels under it, which beside the
// amber of selected text gives a dark blue; the Eon style gives Qt's caret
// no width (PM_TextCursorWidth) and this draws one instead: a thin bar over
// the focused line edit or text edit, blinking at the desktop's rate and
// shown at once whenever the text or the cursor moves.
class EonCaret : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 2;

    explicit EonCaret(QObject* parent = nullptr);
    ~EonCaret() override;

    // The bar, while a field has the focus (tests look at it).
    QWidget* bar() const { return m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focus);
    void restart();
    void place();

    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_host; // the editor, or its viewport
    QPointer<QWidget> m_bar;
    QTimer* m_blink;
    bool m_shown = true;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace kivo
