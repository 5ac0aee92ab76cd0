#pragma once

#include "features/routing/domain/number_routing.h"
#include "features/routing/domain/ring_group.h"
#include "shared/widgets/form_scaffold_dialog.h"

#include "state/provider_subscription.h"

#include <vector>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class DayHoursRow;
class DestinationPicker;
class SteppedSlider;
class TextArea;
class TextField;

// The whole routing of one voice number: where calls go during business hours (with the forward
// number and ring time), the time zone and the hours of each weekday, where calls go after hours
// (with its forward number when only after-hours calls are forwarded: a number has one), the
// greeting and the whisper. Saves the routing, then all seven days with the dialog's zone; a
// failure keeps the dialog open as entered.
class NumberRoutingDialog : public FormScaffoldDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 660;
    static constexpr int kNarrowWindow = 760;
    static const QStringList kTimezones;

    NumberRoutingDialog(state::ProviderContainer& container, NumberRouting number, std::vector<RingGroup> groups,
                        QWidget* parent = nullptr);

    DestinationPicker* duringHours() const { return m_duringHours; }
    DestinationPicker* afterHours() const { return m_afterHours; }
    TextField* forwardField() const { return m_forward; }
    TextField* afterHoursForwardField() const { return m_afterHoursForward; }
    SteppedSlider* ringFor() const { return m_ringFor; }
    AppDropdown* timezoneDropdown() const { return m_timezoneDropdown; }
    const std::vector<DayHoursRow*>& dayRows() const { return m_days; }
    TextArea* greetingField() const { return m_greeting; }
    TextArea* whisperField() const { return m_whisper; }
    QString timezone() const { return m_timezone; }

private:
    void showForward();
    QCoro::Task<> _save();

    state::ProviderContainer& m_container;
    NumberRouting m_number;
    QString m_timezone;
    DestinationPicker* m_duringHours;
    DestinationPicker* m_afterHours;
    TextField* m_forward;
    TextField* m_afterHoursForward;
    SteppedSlider* m_ringFor;
    AppDropdown* m_timezoneDropdown;
    std::vector<DayHoursRow*> m_days;
    TextArea* m_greeting;
    TextArea* m_whisper;
    state::ProviderSubscription m_agentsSubscription;
};

}  // namespace zelmo
