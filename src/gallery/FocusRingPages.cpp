// Pages of the focus ring on each kind of control, one control focused per
// page (a window has one focus), beside the same control without it.
#include "Gallery.h"
#include "app/SettingsControls.h"
#include "app/SettingsPresenter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace kivo::gallery {

namespace {

Page ringPage(const QString& name, const QString& what, std::function<QWidget*()> make)
{
    return { name, { 520, 120 }, [what, make] {
                auto stage = std::make_unique<Stage>(2);
                QWidget* focused = make();
                stage->add(what + u", reached by Tab"_s, focused);
                stage->add(what + u", no focus"_s, make());
                // The focus comes once the page shows in its window.
                QTimer::singleShot(80, focused, [focused] {
                    QApplication::setActiveWindow(focused->window());
                    focused->clearFocus();
                    focused->setFocus(Qt::TabFocusReason);
                });
                return stage;
            } };
}

} // namespace

void addFocusRingPages(QList<Page>& pages)
{
    pages.append(ringPage(u"eon-focus-ring-push"_s, u"Push button"_s,
        [] { return new QPushButton(u"Add Songs"_s); }));
    pages.append(ringPage(u"eon-focus-ring-field"_s, u"Text field"_s, [] {
        auto* field = new QLineEdit(u"Road trip"_s);
        field->setFixedWidth(180);
        return field;
    }));
    pages.append(ringPage(u"eon-focus-ring-slider-full"_s, u"Slider at 100 %"_s, [] {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setFixedWidth(120);
        slider->setValue(slider->maximum());
        return slider;
    }));
    pages.append(ringPage(u"eon-focus-ring-slider-empty"_s, u"Slider at 0 %"_s, [] {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setFixedWidth(120);
        return slider;
    }));
    // The settings' Animation Speed picker; Tab reaches its chosen segment.
    pages.append(
        { u"eon-focus-ring-segment"_s, { 520, 120 }, [] {
             auto stage = std::make_unique<Stage>(2);
             QStringList speeds;
             for (const AnimationSpeedChoice& choice : SettingsPresenter::animationSpeeds()) {
                 speeds << choice.title;
             }
             auto* focused = new SegmentedPicker(speeds);
             focused->setSelectedIndex(1);
             stage->add(u"Segment, reached by Tab"_s, focused);
             auto* plain = new SegmentedPicker(speeds);
             plain->setSelectedIndex(1);
             stage->add(u"Segment, no focus"_s, plain);
             QTimer::singleShot(80, focused, [focused] {
                 QApplication::setActiveWindow(focused->window());
                 // The window's activation may have focused it already, not by Tab.
                 focused->segment(1).clearFocus();
                 focused->segment(1).setFocus(Qt::TabFocusReason);
             });
             return stage;
         } });
}

} // namespace kivo::gallery
