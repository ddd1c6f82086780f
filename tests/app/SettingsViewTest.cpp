/*
 * Checks the settings sheet against a layout state and an undo manager that it shares with its
 * creator, both built on a settings file in a temporary folder. The tests cover the sheet's
 * starting values and switches, how assistive tools report the animation speed picker, the ends of
 * the sliders and how value texts are truncated, and how the column card edits the shared layout
 * through undo steps. The fixture's members are set up in declaration order: defaults first, then
 * the layout that reads them, then undo.
 */
#include "app/SettingsView.h"
#include "app/AppAccessibility.h"
#include "app/SettingsControls.h"
#include "app/SymbolTextButton.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"
#include "ui/songtable/TrackTableLayoutState.h"

#include <QAccessible>
#include <QSlider>
#include <QStringList>
#include <gtest/gtest.h>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

using ID = TrackTableColumnID;

class SettingsViewTest : public test::TempDirTest {
protected:
    // Declared before the layout, because the layout's initializer reads it.
    std::shared_ptr<UserDefaults> defaults
        = std::make_shared<SettingsUserDefaults>(path(u"settings.json"_s));
    // This layout is the same object that each sheet edits, so the column test can check the
    // sheet's effect by querying it directly.
    TrackTableLayoutState layout { defaults };
    UndoManager undo;
};

// The texts beside the sliders and the switches' states, in sheet order.
QString shown(const SettingsView& sheet)
{
    // Every part is gathered into one string so that a single comparison checks the whole sheet
    // and a failure prints all of it.
    QStringList parts;
    parts << (sheet.accentSwitch().isChecked() ? u"artwork accent"_s : u"manual accent"_s);
    parts << (sheet.manualAccentRow().isHidden() ? u"no colour row"_s : u"colour row"_s);
    parts << sheet.transparencySlider().valueText();
    parts << (sheet.compactSwitch().isChecked() ? u"compact"_s : u"regular"_s);
    parts << sheet.cornerRadiusSlider().valueText() << sheet.fontScaleSlider().valueText();
    // Reads the text of whichever segment is selected, so the result names the chosen speed.
    parts << sheet.animationSpeedPicker()
                 .segment(sheet.animationSpeedPicker().selectedIndex())
                 .text();
    return parts.join(u", "_s);
}

TEST_F(SettingsViewTest, StartsFromItsOwnValuesAndTheColourRowFollowsTheAccentSwitch)
{
    SettingsView sheet(layout, &undo);
    // The sheet's size is the fixed size that SettingsView declares.
    EXPECT_EQ(sheet.size(), SettingsView::fixedSize);
    // A new sheet starts from default-constructed values, not from anything stored earlier.
    EXPECT_EQ(sheet.presenter().values(), SettingsValues());
    EXPECT_EQ(shown(sheet), u"artwork accent, no colour row, 78%, regular, 8px, 100%, Smooth");

    sheet.accentSwitch().click();
    sheet.compactSwitch().click();
    sheet.animationSpeedPicker().segment(0).click();
    EXPECT_EQ(shown(sheet), u"manual accent, colour row, 78%, compact, 8px, 100%, Instant");
    EXPECT_FALSE(sheet.presenter().values().useDynamicAccent);
    // The Instant segment stores an animation speed of 0.0.
    EXPECT_EQ(sheet.presenter().values().animationSpeed, 0.0);

    // Nothing leaves the sheet: a new one starts afresh.
    EXPECT_EQ(shown(SettingsView(layout, &undo)),
        u"artwork accent, no colour row, 78%, regular, 8px, 100%, Smooth");
}

TEST_F(SettingsViewTest, AnimationSpeedIsHeardAsAGroupOfRadioButtons)
{
    // Without this install, the lookups below would not get the app's own roles and names.
    installAppAccessibility();
    SettingsView sheet(layout, &undo);
    QAccessibleInterface* group
        = QAccessible::queryAccessibleInterface(&sheet.animationSpeedPicker());
    // This is an assertion because the lines that follow dereference group.
    ASSERT_TRUE(group);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), u"Animation Speed"_s);
    QStringList heard;
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* choice
            = QAccessible::queryAccessibleInterface(&sheet.animationSpeedPicker().segment(i));
        // Each choice becomes a phrase such as "radio Fast off".
        heard << u"%1 %2 %3"_s.arg(
            choice->role() == QAccessible::RadioButton ? u"radio"_s : u"other"_s,
            choice->text(QAccessible::Name), choice->state().checked ? u"on"_s : u"off"_s);
    }
    EXPECT_EQ(heard.join(u", "_s), u"radio Instant off, radio Fast off, radio Smooth on"_s);
    // One Tab stop, on the choice; the arrows move among the others.
    const auto tabStops = [&sheet] {
        QStringList stops;
        for (int i = 0; i < 3; ++i) {
            const QAbstractButton& segment = sheet.animationSpeedPicker().segment(i);
            // A segment counts as a Tab stop only when its focus policy includes the TabFocus bit.
            if (segment.focusPolicy() & Qt::TabFocus) {
                stops << segment.text();
            }
        }
        return stops.join(u", "_s);
    };
    // Only the selected segment takes Tab, so clicking Instant moves the single Tab stop there.
    EXPECT_EQ(tabStops(), u"Smooth"_s);
    sheet.animationSpeedPicker().segment(0).click();
    EXPECT_EQ(tabStops(), u"Instant"_s);
}

TEST_F(SettingsViewTest, SlidersReachTheirEndsAndTruncateTheirTexts)
{
    SettingsView sheet(layout, &undo);
    QStringList ends;
    for (SettingsSlider* slider :
        { &sheet.transparencySlider(), &sheet.cornerRadiusSlider(), &sheet.fontScaleSlider() }) {
        // Each slider goes to its minimum and then to its maximum, and its text is read at both
        // ends.
        slider->slider().setValue(slider->slider().minimum());
        ends << slider->valueText();
        slider->slider().setValue(slider->slider().maximum());
        ends << slider->valueText();
    }
    // The texts come in pairs per slider: transparency, then corner radius, then font scale.
    EXPECT_EQ(ends.join(u' '), u"40% 100% 0px 16px 80% 120%");
    // The slider left at its 120% end stores a scale of exactly 1.2.
    EXPECT_EQ(sheet.presenter().values().fontSizeScale, 1.2);

    // Each row passes one value to both the percent formatter and the pixel formatter.
    const struct {
        double value;
        const char16_t* percent;
        const char16_t* pixels;
    } cases[] = {
        { 0.78, u"78%", u"0px" },
        { 0.999, u"99%", u"0px" },
        { 0.29, u"29%", u"0px" },
        { 8.9, u"890%", u"8px" },
    };
    for (const auto& each : cases) {
        // The rows require truncation rather than rounding: 0.999 gives 99%, not 100%, and 0.29
        // gives 29%.
        EXPECT_EQ(SettingsPresenter::percentText(each.value), QString::fromUtf16(each.percent));
        // Pixel text drops the fraction: 8.9 gives 8px and 0.78 gives 0px.
        EXPECT_EQ(SettingsPresenter::pixelText(each.value), QString::fromUtf16(each.pixels));
    }
}

TEST_F(SettingsViewTest, ColumnCardChangesTheSharedLayoutWithUndo)
{
    SettingsView sheet(layout, &undo);
    // All 12 columns start shown, and Restore stays disabled while the layout equals the defaults.
    EXPECT_EQ(sheet.columnCountText(), u"12/12");
    EXPECT_FALSE(sheet.restoreButton().isEnabled());

    // Each toggle hides one column, so two clicks take the count from 12 to 10.
    sheet.columnToggle(ID::artist).click();
    sheet.columnToggle(ID::genre).click();
    EXPECT_EQ(sheet.columnCountText(), u"10/12");
    EXPECT_FALSE(layout.isVisible(ID::artist));
    EXPECT_FALSE(sheet.columnToggle(ID::genre).isChecked());
    EXPECT_TRUE(sheet.restoreButton().isEnabled());
    // The undo title names the last change.
    EXPECT_EQ(undo.undoMenuItemTitle(), u"Undo Remove Song Column");
    // Undo reverses only the last change, genre, so the count is 11 and artist stays hidden.
    undo.undo();
    EXPECT_EQ(sheet.columnCountText(), u"11/12");
    EXPECT_TRUE(sheet.columnToggle(ID::genre).isChecked());

    // Restore returns the layout to the default columns as one undoable step, which disables
    // Restore again.
    sheet.restoreButton().click();
    EXPECT_EQ(sheet.columnCountText(), u"12/12");
    EXPECT_EQ(layout.columns(), TrackTableLayoutState::defaultColumns());
    EXPECT_FALSE(sheet.restoreButton().isEnabled());
    EXPECT_EQ(undo.undoMenuItemTitle(), u"Undo Restore Song Columns");
    // Undoing the restore brings back the state from before it: 11 columns with artist hidden.
    undo.undo();
    EXPECT_EQ(sheet.columnCountText(), u"11/12");
    EXPECT_FALSE(sheet.columnToggle(ID::artist).isChecked());

    // A message set on the shared layout reaches the sheet's presenter without any action on the
    // sheet.
    layout.setRecoveryMessage(TrackTableLayoutState::invalidLayoutMessage);
    EXPECT_EQ(sheet.presenter().recoveryMessage(), TrackTableLayoutState::invalidLayoutMessage);
}

} // namespace
