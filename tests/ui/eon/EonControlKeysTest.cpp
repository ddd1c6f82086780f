// A dialog that closes while its popup is open (Return in a chooser while its
// path completer shows its list) hands the keys back to a control of its
// window, however the window manager's activation and the popup's closing
// fall (the window activated while the popup was up, which Qt leaves
// half done); a closing dialog's late deactivation does not keep them away.
#include "support/WaitFor.h"
#include "ui/eon/EonAppearance.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

// A window-modal dialog over `window` whose field has the keys and shows a
// popup (a chooser with its completer's list open), or null when it did not.
QDialog* openDialogWithPopup(QWidget& window)
{
    auto* dialog = new QDialog(&window);
    dialog->setWindowModality(Qt::WindowModal);
    auto* field = new QLineEdit(dialog);
    dialog->open();
    QApplication::setActiveWindow(dialog);
    field->setFocus();
    auto* popup = new QWidget(field, Qt::Popup);
    popup->resize(50, 50);
    if (!QTest::qWaitFor([&] { return field->hasFocus(); }, 5000)) {
        return nullptr;
    }
    popup->show();
    return QTest::qWaitFor([&] { return QApplication::activePopupWidget() == popup; }, 5000)
        ? dialog
        : nullptr;
}

TEST(EonControlKeys, ADialogClosedWithItsPopupOpenLeavesAControlOfTheWindowFocused)
{
    applyEonAppearance();
    QWidget window;
    auto* first = new QPushButton(u"First"_s, &window);
    auto* second = new QPushButton(u"Second"_s, &window);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(first);
    column->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    second->setFocus(Qt::TabFocusReason);
    KIVO_WAIT_TRUE(second->hasFocus());

    QDialog* dialog = openDialogWithPopup(window);
    ASSERT_TRUE(dialog);

    // What the window had focused went away meanwhile (the view changed).
    second->hide();
    dialog->hide();
    // The window manager activates the window while the popup is still up;
    // the popup goes with the dialog.
    QApplication::setActiveWindow(&window);
    dialog->deleteLater();
    KIVO_WAIT_TRUE(!QApplication::activePopupWidget());
    KIVO_WAIT_TRUE(QApplication::focusWidget() == first);
}

TEST(EonControlKeys, AWindowActivatedWhileTheDialogsPopupWasOpenStillGetsAFocusedControl)
{
    applyEonAppearance();
    QWidget window;
    auto* only = new QPushButton(u"Only"_s, &window);
    (new QVBoxLayout(&window))->addWidget(only);
    window.show();
    QApplication::setActiveWindow(&window);
    KIVO_WAIT_TRUE(window.isActiveWindow());

    QDialog* dialog = openDialogWithPopup(window);
    ASSERT_TRUE(dialog);

    // The window manager gives the window the keys as the dialog goes, while
    // the popup is still up: Qt notes the window as the focus window but
    // leaves the widgets inactive, and a window manager that counts the
    // window active already answers a request to activate it with nothing.
    dialog->hide();
    window.windowHandle()->requestActivate();
    KIVO_WAIT_TRUE(QGuiApplication::focusWindow() == window.windowHandle());
    EXPECT_FALSE(window.isActiveWindow());
    dialog->deleteLater();
    KIVO_WAIT_TRUE(!QApplication::activePopupWidget());
    KIVO_WAIT_TRUE(QApplication::focusWidget() == only);
}

TEST(EonControlKeys, TheKeysComeBackAtOnceWhenTheClosedDialogsDeactivationLandsLate)
{
    applyEonAppearance();
    QWidget window;
    auto* only = new QPushButton(u"Only"_s, &window);
    (new QVBoxLayout(&window))->addWidget(only);
    window.show();
    QApplication::setActiveWindow(&window);
    KIVO_WAIT_TRUE(only->hasFocus());
    auto* dialog = new QDialog(&window);
    dialog->setWindowModality(Qt::WindowModal);
    auto* field = new QLineEdit(dialog);
    dialog->open();
    QApplication::setActiveWindow(dialog);
    KIVO_WAIT_TRUE(field->hasFocus());

    // The window is activated as asked, then the dialog's deactivation, still
    // on its way (X's focus-out), takes it away again.
    bool deactivated = false;
    QObject late;
    QObject::connect(qApp, &QApplication::focusChanged, &late, [&](QWidget*, QWidget* now) {
        if (!deactivated && now == only) {
            deactivated = true;
            QTimer::singleShot(0, &late, [] { QApplication::setActiveWindow(nullptr); });
        }
    });
    dialog->hide();
    KIVO_WAIT_TRUE(deactivated && !QApplication::activeWindow());
    // A key pressed now reaches the window: a few turns of its loop, no wait.
    for (int turn = 0; turn < 5 && !only->hasFocus(); ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(window.isActiveWindow());
    EXPECT_TRUE(only->hasFocus());
    delete dialog;
}

} // namespace
} // namespace kivo
