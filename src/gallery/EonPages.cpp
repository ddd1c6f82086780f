// Pages of the Eon kit: palette, fonts, symbols and the controls in their states.
#include "Gallery.h"
#include "ui/eon/EonAlert.h"
#include "ui/eon/EonFileDialog.h"
#include "ui/eon/EonFonts.h"
#include "ui/eon/EonIconButton.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonPlainLabel.h"
#include "ui/eon/EonStyle.h"
#include "ui/eon/EonSymbolButton.h"
#include "ui/eon/Symbols.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace kivo::gallery {

namespace {

// A rounded swatch of a colour or a gradient.
class Swatch : public QWidget {
public:
    explicit Swatch(QBrush brush)
        : m_brush(std::move(brush))
    {
        // A fixed 150 by 56 size gives every swatch of the palette grid the same cell, whether it
        // holds a flat colour or a gradient.
        setFixedSize(150, 56);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(eonHairline(), 1));
        painter.setBrush(m_brush);
        // The half-pixel inset puts the 1-pixel antialiased hairline on pixel centres inside the
        // widget; drawn on rect() itself, half of the stroke would fall outside and be clipped at
        // every edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
            eon::tileCornerRadius, eon::tileCornerRadius);
    }

private:
    QBrush m_brush;
};

// Sample text in a given font, in primary text colour unless a colour is passed; the default is
// fetched anew on each call.
QLabel* text(const QString& content, const QFont& font, const QColor& color = eonTextPrimary())
{
    return eonPlainLabel(content, font, color);
}

void hover(QWidget* widget)
{
    // A synthetic enter event at the local point (5, 5), sent straight to the widget so it runs
    // its hover handling as if the pointer had arrived, without moving the real cursor.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widget, &enter);
}

void press(QAbstractButton* button)
{
    // setDown gives the sunk look and the emitted pressed signal runs whatever the button connects
    // to it; no release or click follows, so the button stays down for the picture.
    button->setDown(true);
    Q_EMIT button->pressed();
}

std::unique_ptr<QWidget> palettePage()
{
    // Six columns of swatches; colours come first, then gradients, filling the grid row by row in
    // the order listed.
    auto stage = std::make_unique<Stage>(6);
    const std::pair<const char*, const QColor&> colours[] = {
        { "eonCanvas", eonCanvas() },
        { "eonSurface", eonSurface() },
        { "eonSurfaceRaised", eonSurfaceRaised() },
        { "eonSurfaceSunken", eonSurfaceSunken() },
        { "eonHairline", eonHairline() },
        { "eonTextPrimary", eonTextPrimary() },
        { "eonTextSecondary", eonTextSecondary() },
        { "eonTextTertiary", eonTextTertiary() },
        { "eonAccent", eonAccent() },
        { "eonAccentBright", eonAccentBright() },
        { "eonAccentWash", eonAccentWash() },
        { "eonAccentGlow", eonAccentGlow() },
        { "eonSignalCyan", eonSignalCyan() },
        { "eonSignalTeal", eonSignalTeal() },
        { "eonSignalViolet", eonSignalViolet() },
        { "eonSignalIce", eonSignalIce() },
        { "eonDestructive", eonDestructive() },
        { "eonDestructiveFill", eonDestructiveFill() },
        { "eonDestructiveLabel", eonDestructiveLabel() },
        { "eonError", eonError() },
        { "eonErrorText", eonErrorText() },
        { "eonWarning", eonWarning() },
        { "eonBannerShadow", eonBannerShadow() },
    };
    for (const auto& [name, colour] : colours) {
        // Each swatch is captioned with the name of the accessor that supplies its colour; the
        // colour becomes a solid brush.
        stage->add(QString::fromLatin1(name), new Swatch(colour));
    }
    const std::pair<const char*, const EonGradient&> gradients[] = {
        { "eonWindowGradient", eonWindowGradient() },
        { "eonPanelGradient", eonPanelGradient() },
        { "eonPlayerBarGradient", eonPlayerBarGradient() },
        { "eonAccentGradient", eonAccentGradient() },
        { "eonSelectionGradient", eonSelectionGradient() },
        { "eonSignalWash", eonSignalWash() },
        { "eonSignalStrong", eonSignalStrong() },
        { "eonSignalGradient", eonSignalGradient() },
    };
    for (const auto& [name, gradient] : gradients) {
        // Each gradient is painted through its linear-gradient brush, so the swatch shows its
        // stops across the tile.
        stage->add(QString::fromLatin1(name), new Swatch(gradient.toLinearGradient()));
    }
    return stage;
}

std::unique_ptr<QWidget> fontsPage()
{
    // One column, so each specimen line gets the whole width of the page.
    auto stage = std::make_unique<Stage>(1);
    const std::pair<const char*, QFont::Weight> weights[] = {
        { "Regular", QFont::Normal },
        { "Medium", QFont::Medium },
        { "Semibold", QFont::DemiBold },
        { "Bold", QFont::Bold },
    };
    for (const auto& [name, weight] : weights) {
        // The same sample line at each weight, so weights compare glyph for glyph; it mixes
        // capitals, punctuation, accented letters and time figures of one to three fields.
        stage->add(u"Inter 15 "_s + QString::fromLatin1(name),
            text(u"KIVO VOVID — All Songs, Recently Added · Ünïcödé 0:59 1:00:00"_s,
                eonFont(eon::textHeadline, weight)));
    }
    stage->add(u"Inter 11 semibold, secondary"_s,
        text(u"Playback could not be restored: the file is damaged."_s,
            eonFont(eon::textFootnote, QFont::DemiBold), eonTextSecondary()));
    stage->add(u"DejaVu Sans Mono 10 medium (times)"_s,
        text(u"0:00  3:59  59:59  1:00:00  10:00:00"_s,
            eonMonoFont(eon::textCaption, QFont::Medium), eonTextTertiary()));
    return stage;
}

// Draws every symbol of the table with its name.
class SymbolSheet : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The sheet is a plain widget, not a Stage, so it paints its own canvas background before
        // the symbols.
        painter.fillRect(rect(), eonCanvas());
        painter.setRenderHint(QPainter::TextAntialiasing);
        const int columns = 3;
        const QSizeF cell(width() / double(columns), 34);
        int index = 0;
        for (const SymbolGlyph& entry : Symbols::table()) {
            const QPointF origin(
                (index % columns) * cell.width(), (index / columns) * cell.height());
            // The glyph sits in a 24-pixel box 10 pixels in and 5 down; its name starts at x 42
            // and gets the rest of the cell less a 4-pixel margin.
            Symbols::paint(painter, QRectF(origin + QPointF(10, 5), QSizeF(24, 24)),
                QString::fromUtf16(entry.name), eonAccent(), 22);
            painter.setFont(eonFont(eon::textFootnote));
            painter.setPen(eonTextPrimary());
            painter.drawText(
                QRectF(origin + QPointF(42, 0), QSizeF(cell.width() - 46, cell.height())),
                Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf16(entry.name));
            ++index;
        }
    }
};

std::unique_ptr<QWidget> iconButtonsPage()
{
    auto stage = std::make_unique<Stage>(5);
    // Builds one button, applies the optional `state` to it before it joins the stage, and
    // captions it.
    const auto add = [&](const QString& caption, const QString& symbol, int size, bool active,
                         const std::function<void(EonIconButton*)>& state = {}) {
        auto* button = new EonIconButton(symbol, size, active);
        // The default `state` is an empty function; calling one would throw, so it is only called
        // when set.
        if (state) {
            state(button);
        }
        stage->add(caption, button);
    };
    add(u"inactive 30"_s, u"repeat"_s, 30, false);
    add(u"active 30"_s, u"repeat.1"_s, 30, true);
    add(u"hovered 30"_s, u"shuffle"_s, 30, false, hover);
    add(u"active, hovered 30"_s, u"shuffle"_s, 30, true, hover);
    // Hover comes before press so the pressed picture also carries the hovered look.
    add(u"pressed 30"_s, u"shuffle"_s, 30, false, [](EonIconButton* b) {
        hover(b);
        press(b);
    });
    add(u"previous 32"_s, u"backward.fill"_s, 32, false);
    add(u"next 32"_s, u"forward.fill"_s, 32, false);
    add(u"queue 34"_s, u"music.note.list"_s, 34, true);
    add(u"disabled 30"_s, u"heart"_s, 30, false, [](EonIconButton* b) { b->setEnabled(false); });
    add(u"active, disabled 30"_s, u"play.fill"_s, 30, true,
        [](EonIconButton* b) { b->setEnabled(false); });
    add(u"unknown symbol"_s, u"no.such.symbol"_s, 30, true);
    // Three symbol buttons held at 18 by 18 pixels: plain, pressed through the same `press`
    // helper, and disabled.
    auto* plain = new EonSymbolButton(u"xmark"_s, 10, eonTextSecondary());
    plain->setFixedSize(18, 18);
    stage->add(u"press style, plain"_s, plain);
    auto* pressed = new EonSymbolButton(u"xmark"_s, 10, eonTextSecondary());
    pressed->setFixedSize(18, 18);
    press(pressed);
    stage->add(u"press style, pressed"_s, pressed);
    auto* disabled = new EonSymbolButton(u"xmark"_s, 10, eonTextSecondary());
    disabled->setFixedSize(18, 18);
    disabled->setEnabled(false);
    stage->add(u"press style, disabled"_s, disabled);
    return stage;
}

// A scroll area of `rows` lines of text, 160 pixels high.
QScrollArea* scrollSample(int rows)
{
    auto* area = new QScrollArea;
    // Fixed 200 by 160 pixels, so only the row count decides whether the content overflows; the
    // page uses 20 rows for one case and 3 for the other.
    area->setFixedSize(200, 160);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (int row = 1; row <= rows; ++row) {
        column->addWidget(text(u"Row %1"_s.arg(row), eonFont(eon::textCallout)));
    }
    area->setWidget(content);
    return area;
}

QLabel* menuPicture(QMenu* menu)
{
    // An unshown menu has no laid-out size, so adjustSize gives it its size hint before grab
    // renders it off screen; the menu itself stays hidden.
    menu->adjustSize();
    auto* picture = new QLabel;
    picture->setPixmap(menu->grab());
    return picture;
}

// The stock controls under the Eon style, each enabled and disabled.
std::unique_ptr<QWidget> controlsPage()
{
    auto stage = std::make_unique<Stage>(4);
    const auto checkbox = [](Qt::CheckState state, bool enabled) {
        auto* box = new QCheckBox(u"Genre"_s);
        // Tristate is switched on only when the asked state is partial, so the other boxes cycle
        // plain on and off.
        box->setTristate(state == Qt::PartiallyChecked);
        box->setCheckState(state);
        box->setEnabled(enabled);
        return box;
    };
    stage->add(u"checkbox, off"_s, checkbox(Qt::Unchecked, true));
    stage->add(u"checkbox, on"_s, checkbox(Qt::Checked, true));
    stage->add(u"checkbox, on, disabled"_s, checkbox(Qt::Checked, false));
    stage->add(u"checkbox, off, disabled"_s, checkbox(Qt::Unchecked, false));
    const auto slider = [](bool enabled) {
        auto* control = new QSlider(Qt::Horizontal);
        // Range 0 to 100 at 60, so the filled part of the groove runs a little past the middle of
        // the 180-pixel slider.
        control->setRange(0, 100);
        control->setValue(60);
        control->setFixedWidth(180);
        control->setEnabled(enabled);
        return control;
    };
    stage->add(u"slider"_s, slider(true));
    stage->add(u"slider, disabled"_s, slider(false));
    const auto picker = [](bool enabled) {
        auto* control = new QComboBox;
        control->addItems({ u"ALL"_s, u"ANY"_s });
        control->setFont(eonFont(eon::textBody, QFont::Medium));
        control->setEnabled(enabled);
        return control;
    };
    stage->add(u"picker"_s, picker(true));
    stage->add(u"picker, disabled"_s, picker(false));
    // The open list, grabbed like the menus (popups cannot be pages).
    QComboBox* open = picker(true);
    // The combo is parented to the stage but hidden, so it never shows as a sample; it only serves
    // to open its list.
    open->setParent(stage.get());
    open->hide();
    // A hidden widget has no size from a layout, so it is sized by hand before the popup is placed
    // against it.
    open->resize(open->sizeHint());
    open->showPopup();
    auto* list = new QLabel;
    // The list opens in a popup window of its own; the grab takes that window, not the combo, and
    // the popup is closed right after.
    list->setPixmap(open->view()->window()->grab());
    open->hidePopup();
    stage->add(u"picker, open"_s, list);
    const auto button = [](const QString& title, bool isDefault, bool destructive, bool enabled) {
        auto* push = new QPushButton(title);
        push->setFont(eonFont(eon::textBody, QFont::Medium));
        push->setDefault(isDefault);
        // The destructive flag is a dynamic property read under the style's property name, set on
        // every button, false included.
        push->setProperty(EonStyle::destructiveProperty, destructive);
        push->setEnabled(enabled);
        return push;
    };
    stage->add(u"button"_s, button(u"Cancel"_s, false, false, true));
    stage->add(u"button, default"_s, button(u"OK"_s, true, false, true));
    stage->add(u"button, destructive"_s, button(u"Delete Permanently"_s, false, true, true));
    stage->add(u"button, destructive default"_s, button(u"Delete"_s, true, true, true));
    // A default button that is also disabled, to show which look wins.
    stage->add(u"button, disabled"_s, button(u"Save"_s, true, false, false));
    auto* field = new QLineEdit(u"Aurora Lane"_s);
    stage->add(u"text field"_s, field);
    auto* disabledField = new QLineEdit(u"Aurora Lane"_s);
    disabledField->setEnabled(false);
    stage->add(u"text field, disabled"_s, disabledField);
    stage->add(u"scroll bar, content taller"_s, scrollSample(20));
    stage->add(u"no scroll bar, content fits"_s, scrollSample(3));
    // The menu is a child of the stage, so it is deleted with the page; it is never shown, only
    // grabbed.
    auto* menu = new QMenu(stage.get());
    menu->addAction(u"Play Now"_s);
    menu->addAction(u"Disabled Item"_s)->setEnabled(false);
    QAction* checked = menu->addAction(u"Checked Item"_s);
    checked->setCheckable(true);
    checked->setChecked(true);
    menu->addSeparator();
    // Here the destructive property sits on the action, not on a widget.
    menu->addAction(u"Remove Column"_s)->setProperty(EonStyle::destructiveProperty, true);
    stage->add(u"menu: disabled, checked, destructive"_s, menuPicture(menu));
    return stage;
}

// A menu with icons, its destructive item in red icon and all, and a tooltip
// beside it, as hovering shows one (tooltips are windows of their own).
std::unique_ptr<QWidget> menuTooltipPage()
{
    auto stage = std::make_unique<Stage>(2);
    auto* menu = new QMenu(stage.get());
    const auto icon = [](const QString& symbol) {
        return QIcon(Symbols::pixmap(symbol, eonTextSecondary(), 16, 18));
    };
    menu->addAction(icon(u"play.fill"_s), u"Play Now"_s);
    menu->addAction(icon(u"arrow.left.and.right"_s), u"Reset Width"_s);
    menu->addSeparator();
    menu->addAction(icon(u"trash"_s), u"Delete Permanently\u2026"_s)
        ->setProperty(EonStyle::destructiveProperty, true);
    stage->add(u"menu, destructive item with its icon"_s, menuPicture(menu));
    auto* tip = new QLabel;
    // Showing a tooltip opens its own top-level window; processEvents lets it appear before the
    // search below.
    QToolTip::showText(QPoint(200, 200), u"Import songs"_s);
    QCoreApplication::processEvents();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // QToolTip gives no access to its window, so it is found among top-level widgets by Qt's
        // class name and grabbed; if none is visible the tip label stays empty.
        if (window->inherits("QTipLabel") && window->isVisible()) {
            tip->setPixmap(window->grab());
        }
    }
    QToolTip::hideText();
    stage->add(u"tooltip"_s, tip);
    return stage;
}

std::unique_ptr<QWidget> alertPage()
{
    auto stage = std::make_unique<Stage>(2);
    auto* notice = new EonAlert(u"The folder could not be added"_s,
        u"\"<b>noise.mp3\" could not be read: the file is damaged."_s);
    // Window flags of Qt::Widget turn the alert from a dialog window into a child that the grid
    // can lay out like any sample.
    notice->setWindowFlags(Qt::Widget);
    stage->add(u"alert with OK"_s, notice);
    auto* confirm = new EonAlert(u"Delete Track Permanently?"_s,
        u"\u201CGlass Horizon\u201D will be removed from KIVO VOVID and its original file will be "
        u"deleted from disk. This cannot be undone."_s);
    confirm->setWindowFlags(Qt::Widget);
    // addButton returns the new button, which becomes the default at once, so Cancel carries the
    // default look beside the destructive action.
    confirm->setDefaultButton(confirm->addButton(u"Cancel"_s, EonAlert::Role::cancel));
    confirm->addButton(u"Delete Permanently"_s, EonAlert::Role::destructive);
    stage->add(u"confirmation: Cancel default, destructive action"_s, confirm);
    return stage;
}

// The import chooser over a folder of sample files, as a page rather than a
// window.
class FileChooserSample : public QWidget {
public:
    FileChooserSample()
    {
        // QTemporaryDir removes the folder and its contents when the page is destroyed, so the
        // sample files live exactly as long as the chooser.
        QDir(m_folder.path()).mkdir(u"Live Sets"_s);
        for (const char* name : { "Aurora Lane - Glass Horizon.flac", "Copper Rain.mp3",
                 "Harbour Lights.m4a", "notes.txt" }) {
            // Opening for writing creates each file empty; the result is unused. The text file
            // does not match the audio name filter set below.
            [[maybe_unused]] const bool made
                = QFile(m_folder.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
        }
        QFileDialog* dialog = makeEonFileDialog(nullptr, u"Import Songs"_s, u"gallery"_s);
        // Made without a parent, then reparented with Qt::Widget, so the chooser embeds in this
        // page as a child instead of opening as a window.
        dialog->setParent(this, Qt::Widget);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setLabelText(QFileDialog::Accept, u"Import"_s);
        dialog->setNameFilter(u"Audio Files (*.flac *.m4a *.mp3)"_s);
        dialog->setDirectory(m_folder.path());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(dialog);
    }

private:
    QTemporaryDir m_folder;
};

} // namespace

// The ring of a control that Tab reached, beside the same controls without it.
std::unique_ptr<QWidget> focusRingPage()
{
    auto stage = std::make_unique<Stage>(3);
    auto* focused = new EonIconButton(u"play.fill"_s, 40);
    stage->add(u"Icon button, reached by Tab"_s, focused);
    stage->add(u"Icon button, no focus"_s, new EonIconButton(u"play.fill"_s, 40));
    stage->add(u"Push button, no focus"_s, new QPushButton(u"Cancel"_s));
    // The focus comes once the page shows in its window.
    QTimer::singleShot(80, focused, [focused] {
        // Activating the page's window first lets the focus land in an active window, where the
        // ring is drawn.
        QApplication::setActiveWindow(focused->window());
        // The window's activation may have focused it already, not by Tab.
        focused->clearFocus();
        // Focus is set with the Tab reason, which is the case the ring is drawn for.
        focused->setFocus(Qt::TabFocusReason);
    });
    return stage;
}

void addEonPages(QList<Page>& pages)
{
    // Each page pairs a picture name with the size it is rendered at and the function that builds
    // its view.
    pages.append({ u"eon-palette"_s, { 1120, 820 }, palettePage });
    pages.append({ u"eon-fonts"_s, { 900, 420 }, fontsPage });
    // Tall enough for every row of the table, however many symbols it holds.
    const int symbolRows = int((Symbols::table().size() + 2) / 3);
    pages.append({ u"eon-symbols"_s, { 1000, 34 * symbolRows + 8 },
        [] { return std::make_unique<SymbolSheet>(); } });
    pages.append({ u"eon-icon-buttons"_s, { 760, 400 }, iconButtonsPage });
    pages.append({ u"eon-controls"_s, { 1000, 620 }, controlsPage });
    pages.append({ u"eon-focus-ring"_s, { 640, 160 }, focusRingPage });
    pages.append({ u"eon-alerts"_s, { 1000, 300 }, alertPage });
    pages.append({ u"eon-menu-tooltip"_s, { 520, 240 }, menuTooltipPage });
    // The chooser page builds a fresh temporary folder each time it is built, since the folder is
    // a member of the sample.
    pages.append({ u"eon-file-chooser"_s, { 720, 440 },
        [] { return std::make_unique<FileChooserSample>(); } });
}

} // namespace kivo::gallery
