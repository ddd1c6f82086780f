// The Eon style's controls, grabbed offscreen: each check is a look that was
// once wrong (invisible dividers, no tick, no disabled look, Fusion's bars).

#include "ui/eon/EonStyle.h"
#include "support/WaitFor.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonCaret.h"
#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonIconButton.h"
#include "ui/eon/EonPalette.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Sum of the absolute red, green and blue differences, ignoring alpha, so it ranges from 0 (equal)
// to 765 (black against white). The thresholds the tests use (12, 24, 30, 60, 100) are on this
// scale.
int difference(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
        + std::abs(a.blue() - b.blue());
}

// Pixels of `image` inside `rect` for which `test` holds.
int countPixels(const QImage& image, const QRect& rect, const std::function<bool(QColor)>& test)
{
    int count = 0;
    // QRect's bottom() and right() are inclusive, so these loops visit every pixel of `rect`,
    // which is expected to lie inside the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            count += test(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

bool isReddish(QColor c)
{
    // Red above 150 and more than 80 over green, with blue ignored. A red of 200 passes with any
    // green up to 119.
    return c.red() > 150 && c.red() > c.green() + 80;
}

class EonStyleTest : public ::testing::Test {
protected:
    // Each test relies on the Eon appearance being applied first. The mnemonic test, for one,
    // asserts that QApplication::style() casts to EonStyle.
    void SetUp() override { applyEonAppearance(); }
};

TEST_F(EonStyleTest, MenusShowTheirEdgeTheirSeparatorsAndDestructiveItems)
{
    QMenu menu;
    QAction* play = menu.addAction(u"Play Now"_s);
    QAction* separator = menu.addSeparator();
    QAction* remove = menu.addAction(u"Remove Column"_s);
    remove->setProperty(EonStyle::destructiveProperty, true);
    // Lays the menu out so that actionGeometry and width() give real positions before the grab.
    menu.adjustSize();
    const QImage image = menu.grab().toImage();

    const QRect line = menu.actionGeometry(separator);
    // Sampled at mid-width, one pixel inside the top of the first item, as the panel's own colour.
    const QColor panel = image.pixelColor(menu.width() / 2, menu.actionGeometry(play).top() + 1);
    const QColor divider = image.pixelColor(menu.width() / 2, line.center().y());
    EXPECT_GE(difference(divider, panel), 30)
        << divider.name().toStdString() << " on " << panel.name().toStdString();
    // Row 0 is the menu's outer border; it must differ from the panel by as much as the separator
    // does.
    const QColor edge = image.pixelColor(menu.width() / 2, 0);
    EXPECT_GE(difference(edge, panel), 30)
        << edge.name().toStdString() << " on " << panel.name().toStdString();

    // Only the item carrying the destructive property may show red, and the ordinary item must
    // show none.
    EXPECT_GT(countPixels(image, menu.actionGeometry(remove), isReddish), 10);
    EXPECT_EQ(countPixels(image, menu.actionGeometry(play), isReddish), 0);
}

TEST_F(EonStyleTest, DisabledIconButtonsAreDimmed)
{
    // Ink is the summed colour difference of every pixel from the top-left pixel, which is taken
    // as the background. A blank grab gives 0.
    const auto ink = [](EonIconButton& button) {
        const QImage image = button.grab().toImage();
        const QColor background = image.pixelColor(0, 0);
        int total = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                total += difference(image.pixelColor(x, y), background);
            }
        }
        return total;
    };
    // Both buttons are built the same way, so the enabled state is the only difference between
    // them.
    EonIconButton enabled(u"play.fill"_s, 30, true);
    EonIconButton disabled(u"play.fill"_s, 30, true);
    disabled.setEnabled(false);
    const int enabledInk = ink(enabled);
    EXPECT_GT(enabledInk, 0);
    // Dimming must remove over 40% of the ink. An enabled total of 1000 allows a disabled total of
    // at most 599.
    EXPECT_LT(ink(disabled), enabledInk * 6 / 10);
}

TEST_F(EonStyleTest, TickedCheckboxesDrawATick)
{
    QCheckBox box(u"Genre"_s);
    box.setChecked(true);
    box.adjustSize();
    QStyleOptionButton option;
    option.initFrom(&box);
    // The indicator's rectangle is asked from the style with an option initialised from the box,
    // so it matches where the box draws its square.
    const QRect indicator
        = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    const QImage image = box.grab().toImage();
    const int accent
        = countPixels(image, indicator, [](QColor c) { return difference(c, eonAccent()) < 40; });
    // The tick is dark ink inside the accent square.
    const QRect inner = indicator.adjusted(3, 3, -3, -3);
    const int tick = countPixels(image, inner, [](QColor c) { return c.lightness() < 60; });
    EXPECT_GT(accent, 40);
    EXPECT_GT(tick, 6);

    box.setChecked(false);
    const QImage unticked = box.grab().toImage();
    // Unticked, no pixel of the indicator may be near the accent.
    EXPECT_EQ(
        countPixels(unticked, indicator, [](QColor c) { return difference(c, eonAccent()) < 40; }),
        0);
}

TEST_F(EonStyleTest, SliderHandlesAreRoundAndAccentTinted)
{
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50);
    // With a range of 0–100, a value of 50 and a 120×20 size, the handle's centre is expected near
    // (60, 10).
    slider.setFixedSize(120, 20);
    const QImage image = slider.grab().toImage();
    const QColor centre = image.pixelColor(60, 10);
    EXPECT_LT(difference(centre, eonAccentBright()), 24) << centre.name().toStdString();
    // Round: the handle's bounding corner is not handle-coloured.
    const QColor corner = image.pixelColor(54, 4);
    EXPECT_GT(difference(corner, eonAccentBright()), 60) << corner.name().toStdString();
    // The part below the value is filled with the accent, the rest is not.
    EXPECT_LT(difference(image.pixelColor(30, 10), eonAccent()), 24);
    EXPECT_GT(difference(image.pixelColor(90, 10), eonAccent()), 100);
}

TEST_F(EonStyleTest, ScrollBarsAreThinArrowlessAndHiddenWhenTheContentFits)
{
    QScrollArea area;
    area.resize(200, 200);
    auto* content = new QWidget;
    // 150×100 content fits the 200×200 area, so the vertical bar must stay hidden. processEvents
    // lets the layout run first.
    content->setFixedSize(150, 100);
    area.setWidget(content);
    area.show();
    QApplication::processEvents();
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());

    // Content 1000 px tall overflows the area, so the bar must appear, at exactly the style's
    // extent.
    content->setFixedSize(150, 1000);
    QApplication::processEvents();
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), EonStyle::scrollBarExtent);

    // The option is filled by hand from the bar's own values, because QScrollBar's initStyleOption
    // is protected.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.pageStep = bar->pageStep();
    // Arrowless means both line-step subcontrols have empty rectangles.
    for (const auto arrow : { QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine }) {
        EXPECT_TRUE(
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());
    }
    const QRect thumb = bar->style()->subControlRect(
        QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QImage image = bar->grab().toImage();
    const QColor thumbColour = image.pixelColor(thumb.center());
    // The groove is sampled 20 px below the thumb. This relies on the bar sitting at its initial
    // position, with the thumb at the top.
    const QColor groove = image.pixelColor(thumb.center().x(), thumb.bottom() + 20);
    EXPECT_GE(difference(thumbColour, groove), 60)
        << thumbColour.name().toStdString() << groove.name().toStdString();
}

TEST_F(EonStyleTest, PickersShowAChevronAndDimWhenDisabled)
{
    QComboBox picker;
    picker.addItems({ u"ALL"_s, u"ANY"_s });
    picker.setFixedSize(120, 28);
    QStyleOptionComboBox option;
    option.initFrom(&picker);
    const QRect arrow = picker.style()->subControlRect(
        QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &picker);
    // Counts light pixels in the arrow's rectangle; the chevron must add more than four of them.
    const auto bright = [](QColor c) { return c.lightness() > 120; };
    const QImage image = picker.grab().toImage();
    const int chevron = countPixels(image, arrow, bright);
    EXPECT_GT(chevron, 4);

    picker.setEnabled(false);
    const QImage disabled = picker.grab().toImage();
    // Disabled, the chevron must have fewer light pixels than when enabled.
    EXPECT_LT(countPixels(disabled, arrow, bright), chevron);

    // The open list sits on the menus' raised surface.
    picker.setEnabled(true);
    picker.showPopup();
    // The popup is a separate window, so its window is grabbed, and only while the popup is shown.
    const QImage list = picker.view()->window()->grab().toImage();
    picker.hidePopup();
    // Sampled 10 px in from the bottom-right corner, below and beside the two short items, to read
    // the list's background.
    const QColor below = list.pixelColor(list.width() - 10, list.height() - 10);
    EXPECT_LT(difference(below, eonSurfaceRaised()), 12) << below.name().toStdString();
}

TEST_F(EonStyleTest, AlertButtonsShowTheirRole)
{
    // Beside a default Cancel a destructive button is plain with a red label;
    // as the default it is filled red.
    QPushButton destructive(u"Delete Permanently"_s);
    destructive.setProperty(EonStyle::destructiveProperty, true);
    QPushButton destructiveDefault(u"Delete"_s);
    destructiveDefault.setProperty(EonStyle::destructiveProperty, true);
    destructiveDefault.setDefault(true);
    QPushButton plain(u"Cancel"_s);
    for (QPushButton* button : { &destructive, &destructiveDefault, &plain }) {
        button->setFixedSize(160, 30);
    }
    // x 6–15 and y 8–21 of the 160×30 button, where a fill would show but the centred label does
    // not reach.
    const QRect body(6, 8, 10, 14); // left of the text, inside the panel
    const QImage quiet = destructive.grab().toImage();
    // The plain destructive button has no red body, yet more than 30 red pixels elsewhere, which
    // is its label.
    EXPECT_EQ(countPixels(quiet, body, isReddish), 0);
    EXPECT_GT(countPixels(quiet, quiet.rect(), isReddish), 30);
    EXPECT_GT(countPixels(destructiveDefault.grab().toImage(), body, isReddish), 100);
    EXPECT_EQ(countPixels(plain.grab().toImage(), plain.rect(), isReddish), 0);
}

TEST_F(EonStyleTest, PushButtonsPadTheirLabelAndRingTheWholeButtonOnKeyboardFocus)
{
    QWidget window;
    auto* first = new QPushButton(u"Cancel"_s, &window);
    auto* second = new QPushButton(u"Delete Permanently"_s, &window);
    second->setProperty(EonStyle::prominentProperty, true);
    auto* third = new QPushButton(u"Add"_s, &window);
    third->setStyleSheet(
        u"QPushButton { background: #333; border: none; border-radius: 6px; padding: 4px; }"_s);
    const int label = second->fontMetrics().horizontalAdvance(second->text());
    // The size hint must leave the style's padding on both sides of the label's advance.
    EXPECT_GE(second->sizeHint().width(), label + 2 * EonStyle::pushButtonPadding);
    EXPECT_GE(second->sizeHint().height(), EonStyle::pushButtonMinimumHeight);
    first->setGeometry(10, 10, 200, 30);
    second->setGeometry(10, 60, 200, 30);
    third->setGeometry(10, 110, 200, 30);
    window.resize(240, 160);
    window.show();
    window.activateWindow();
    // Focus from a Tab key press only counts once the window is really active, so the test waits
    // for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    // Tab gives the second button keyboard focus, the reason the ring is drawn for.
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());

    const auto isAccent = [](QColor c) { return difference(c, eonAccent()) < 60; };
    const auto isRing = [](QColor c) { return difference(c, EonFocusRing::colour()) < 60; };
    // Prominent: the accent fills the body. Not focused: no ring.
    const QImage plain = first->grab().toImage();
    // The first button is neither prominent nor focused: no accent at its left edge, where a ring
    // would be, nor inside its body.
    EXPECT_EQ(countPixels(plain, QRect(0, 12, 3, 6), isAccent), 0);
    EXPECT_EQ(countPixels(plain, QRect(5, 12, 6, 6), isAccent), 0);
    const QImage focused = second->grab().toImage();
    // The prominent button's body, sampled just inside its left edge, is filled with accent.
    EXPECT_GT(countPixels(focused, QRect(6, 12, 6, 6), isAccent), 30);
    // The ring runs along the button's edge, not round its label, also on a
    // button drawn by a style sheet.
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(third->hasFocus());
    const QImage sheeted = third->grab().toImage();
    // The style-sheet button gets a ring on its outer two columns, while its body shows no accent.
    EXPECT_GT(countPixels(sheeted, QRect(0, 12, 2, 6), isRing), 3);
    EXPECT_EQ(countPixels(sheeted, QRect(5, 3, 80, 24), isAccent), 0);
    // The Tab chain wraps from the last button back to the first, which now shows a ring along its
    // edge but no fill.
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(first->hasFocus());
    const QImage ringed = first->grab().toImage();
    EXPECT_GT(countPixels(ringed, QRect(0, 12, 2, 6), isRing), 3);
    EXPECT_EQ(countPixels(ringed, QRect(5, 12, 6, 6), isAccent), 0);
}

TEST_F(EonStyleTest, MnemonicsAreUnderlinedOnlyWhileAltIsHeld)
{
    auto* style = qobject_cast<EonStyle*>(QApplication::style());
    ASSERT_TRUE(style);
    QWidget window;
    window.show();
    EXPECT_FALSE(style->styleHint(QStyle::SH_UnderlineShortcut));
    // Holding Alt turns shortcut underlines on; releasing it turns them off again.
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(style->styleHint(QStyle::SH_UnderlineShortcut));
    QTest::keyRelease(&window, Qt::Key_Alt);
    EXPECT_FALSE(style->styleHint(QStyle::SH_UnderlineShortcut));
}

// Whether every visible pixel of `icon` at `side` is `colour` (antialiased
// edges aside).
bool isDrawnIn(const QIcon& icon, int side, QIcon::Mode mode, QColor colour)
{
    // Converted to ARGB32 so the pixel colours carry the icon's alpha.
    const QImage image = icon.pixmap(side, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    // Only pixels with alpha above 200 count as ink. Antialiased edges fall below that and are
    // ignored.
    const int inked = countPixels(image, image.rect(), [](QColor c) { return c.alpha() > 200; });
    const int matching = countPixels(image, image.rect(),
        [&](QColor c) { return c.alpha() > 200 && difference(c, colour) <= 12; });
    // An icon with no ink fails, so a blank pixmap cannot pass.
    return inked > 0 && matching == inked;
}

// Stock dialogs inside ours (the file chooser's "not found" notice, its
// places) ask the style for their pictures: none is Fusion's.
TEST_F(EonStyleTest, EveryStandardPictureIsAnEonSymbolInTheKitsColours)
{
    // Fusion serves as the reference: only the pictures Fusion provides are checked.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    for (int value = 0; value <= int(QStyle::SP_TabCloseButton); ++value) {
        const auto which = static_cast<QStyle::StandardPixmap>(value);
        if (fusion->standardIcon(which).isNull()) {
            continue;
        }
        // Records the enum value in any failure message, so the failing picture can be identified.
        SCOPED_TRACE(value);
        const QIcon icon = QApplication::style()->standardIcon(which);
        ASSERT_FALSE(icon.isNull());
        // Qt orders Information, Warning, Critical, Question, so Critical lies inside the range
        // and is tested first to get the error colour. Warning and Question get the accent, and
        // every other picture the secondary text colour.
        const QColor colour = which == QStyle::SP_MessageBoxCritical ? eonError()
            : which >= QStyle::SP_MessageBoxInformation && which <= QStyle::SP_MessageBoxQuestion
            ? eonAccent()
            : eonTextSecondary();
        EXPECT_TRUE(isDrawnIn(icon, 32, QIcon::Normal, colour));
        // On a selected row (the accent) in the selected text's colour.
        EXPECT_TRUE(isDrawnIn(
            icon, 16, QIcon::Selected, QApplication::palette().color(QPalette::HighlightedText)));
    }
}

// Where no compositing manager blends a window's clear corners (an X screen
// without one), a floating panel is left opaque and drawn square: rounded, its
// corners would show black.
TEST_F(EonStyleTest, AnOpaqueMenuIsSquareWithItsEdgeInTheCorners)
{
    QMenu menu;
    menu.addAction(u"Play Now"_s);
    menu.ensurePolished();
    // On the offscreen platform the polished menu is translucent. Clearing the attribute stands
    // for a screen without compositing.
    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground)); // offscreen blends
    menu.setAttribute(Qt::WA_TranslucentBackground, false);
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    // The corner is the panel's edge, not the window behind it.
    const QColor corner = image.pixelColor(0, 0);
    // The window colour is what an opaque square corner would show if the panel's edge did not
    // reach it.
    const QColor behind = menu.palette().color(QPalette::Window);
    EXPECT_GE(difference(corner, behind), 60)
        << corner.name().toStdString() << " on " << behind.name().toStdString();
}

// Qt's own caret inverts the pixels under it: beside amber selected text,
// a dark blue bar. The caret takes the kit's text colour.
TEST_F(EonStyleTest, TheCaretBesideSelectedTextIsInTheKitsTextColour)
{
    QWidget window;
    window.resize(300, 60);
    auto* field = new QLineEdit(u"Glass Horizon"_s, &window);
    field->setGeometry(10, 10, 260, 30);
    window.show();
    // Activating the window makes the field's focus real, so the caret widget shows.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    KIVO_WAIT_TRUE(field->hasFocus());
    field->setCursorPosition(5);
    // From position 5, moving back 5 with marking selects "Glass" and leaves the cursor at 0.
    field->cursorBackward(true, 5); // "Glass" selected, the cursor at its start
    auto* caret = field->findChild<QWidget*>(u"eonCaret"_s);
    ASSERT_NE(caret, nullptr);
    KIVO_WAIT_TRUE(caret->isVisible());

    // The field scrolls its text as it paints; the caret follows.
    field->grab();
    const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Compares the centres of the caret and the cursor. (width + 1) / 2 rounds up, so a 1 px
    // cursor at x = 12 gives 13.
    KIVO_WAIT_EQ(caret->x() + EonCaret::width / 2, cursor.x() + (cursor.width() + 1) / 2);
    const QImage image = field->grab().toImage();
    // ~ flips every bit. The mask keeps the colour bytes, and fromRgb reads only those channels,
    // giving the inverted accent.
    const QColor inverted = QColor::fromRgb(~eonAccent().rgb() & 0xffffff);
    EXPECT_EQ(
        countPixels(image, image.rect(), [&](QColor c) { return difference(c, inverted) < 40; }),
        0);
    // At least as many text-coloured pixels as the caret is tall, which is about one full column
    // of the bar.
    EXPECT_GE(countPixels(image, caret->geometry(),
                  [](QColor c) { return difference(c, eonTextPrimary()) < 12; }),
        caret->height());
}

} // namespace

// The ring stands out from the dark around a control and, through its dark
// inner band, from the control itself: an amber button, an outlined one.
TEST(EonFocusRingTest, ContrastsWithTheControlAndItsSurroundingsAndStandsClearOfTheEdge)
{
    // sRGB relative luminance, linearising each channel before weighting it.
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const auto contrast = [&](QColor a, QColor b) {
        const double la = luminance(a), lb = luminance(b);
        // The ratio runs from 1 (equal) to 21 (black on white: 1.05 / 0.05).
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const QColor& control : { eonAccent(), eonAccentBright(), eonSurfaceRaised() }) {
        QImage image(40, 24, QImage::Format_ARGB32);
        image.fill(control);
        QPainter painter(&image);
        // The control's own outline runs along its edge.
        painter.setPen(QPen(eonAccent(), 1));
        // The 0.5 offsets centre the 1 px pen on the image's outermost pixels.
        painter.drawRect(QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        EonFocusRing::paint(painter, image.rect(), 6);
        painter.end();
        // At mid-height, x = 0 is the ring's outer band and x = 2 its inner band.
        const QColor ring = image.pixelColor(0, 12);
        const QColor inner = image.pixelColor(2, 12);
        for (const QColor& around : { eonCanvas(), eonSurface(), eonSurfaceRaised() }) {
            EXPECT_GE(contrast(ring, around), 3) << qPrintable(around.name());
        }
        EXPECT_GE(contrast(ring, inner), 3) << qPrintable(control.name());
        // The control may be set apart by either band, whichever contrasts more.
        EXPECT_GE(std::max(contrast(inner, control), contrast(ring, control)), 3)
            << qPrintable(control.name());
        // The ring must not simply repeat the accent outline it is drawn over.
        EXPECT_NE(ring, eonAccent());
    }
}
