/*
 * Builds the form that edits one number's routing and hands the result to a save job. The
 * constructor first copies the number into the widgets and connects their signals afterwards, so
 * filling the form does not run showForward; it then calls showForward once itself to set the
 * starting state. A change of destination type or of a forward number runs it again. Agent lists
 * from routingAgentsProvider go to both destination pickers. On submit the checks look at the
 * forward numbers in use, and _save collects the widgets' values with one entry per weekday.
 */
#include "features/routing/presentation/number_routing_dialog.h"

#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "core/utils/text/field_limits.h"
#include "features/routing/application/number_routing_save.h"
#include "features/routing/application/routing_providers.h"
#include "features/routing/presentation/widgets/day_hours_row.h"
#include "features/routing/presentation/widgets/destination_picker.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "features/routing/presentation/widgets/scrolling_dialog_height.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/stepped_slider.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace zelmo {
namespace {

// Ring time in seconds: steps of 5 from 5 to 120 give 24 positions, and the default of 20 is one
// of them.
constexpr int kSliderMin = 5;
constexpr int kSliderMax = 120;
constexpr int kSliderStep = 5;
constexpr int kScrollHeight = 620;

TextField::Options labelled(const QString& label) {
    TextField::Options options;
    options.label = label;
    return options;
}

// The number calls are forwarded to: only a valid number.
TextField::Options forwardNumber() {
    TextField::Options options = labelled(QStringLiteral("Forward to"));
    options.check = [](const QString& text) -> std::optional<QString> {
        // Tested on the trimmed text, so a field holding only spaces gets the message for a
        // missing number, not the one for a wrong number.
        if (text.trimmed().isEmpty()) {
            return QStringLiteral("Forwarding needs a dialable number to forward to.");
        }
        return Phone::isDialable(text) ? std::nullopt : std::optional(QStringLiteral("Not a dialable number"));
    };
    return options;
}

// Created without a parent, like the widgets of divider() and ringForRow(). The layout they are
// added to makes the content widget their parent, which then deletes them.
PlainLabel* sectionLabel(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setFont(Typography::overline());
    Typography::setMuted(label);
    return label;
}

QFrame* divider() {
    auto* line = new QFrame;
    StyleRoles::apply(line, StyleRole::Divider);
    return line;
}

QWidget* ringForRow(SteppedSlider* slider) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new PlainLabel(QStringLiteral("Ring for")));
    // Stretch 1 gives the slider all the width the label does not need.
    layout->addWidget(slider, 1);
    return row;
}

}  // namespace

// The first entry doubles as the one shown for a stored zone that is not in the list, so the order
// matters. It is the same zone as BusinessHours::kDefaultTimezone.
const QStringList NumberRoutingDialog::kTimezones = {
    QStringLiteral("America/New_York"),  QStringLiteral("America/Chicago"),   QStringLiteral("America/Denver"),
    QStringLiteral("America/Los_Angeles"), QStringLiteral("America/Anchorage"), QStringLiteral("Pacific/Honolulu"),
    QStringLiteral("Asia/Manila"),       QStringLiteral("UTC")};

// The initialisation order matters. The base class formats the title from `number` before it is
// moved into m_number; after that only m_number may be read, which is why m_timezone starts from
// m_number.timezone and has to be declared after it. Both pickers get the same groups.
NumberRoutingDialog::NumberRoutingDialog(state::ProviderContainer& container, NumberRouting number,
                                         std::vector<RingGroup> groups, QWidget* parent)
    : FormScaffoldDialog(Phone::format(number.phoneNumber), QStringLiteral("Save routing"), parent,
                         container.read(uiClockProvider)),
      m_container(container),
      m_number(std::move(number)),
      m_timezone(m_number.timezone),
      m_duringHours(new DestinationPicker(false, groups)),
      m_afterHours(new DestinationPicker(true, groups)),
      m_forward(new TextField(forwardNumber())),
      m_afterHoursForward(new TextField(forwardNumber())),
      m_ringFor(new SteppedSlider(kSliderMin, kSliderMax, kSliderStep, QStringLiteral("s"))),
      m_timezoneDropdown(new AppDropdown(QStringLiteral("Timezone"))),
      m_greeting(new TextArea(QStringLiteral("Voicemail greeting"), 2, QStringLiteral("Spoken to the caller before the beep"))),
      m_whisper(new TextArea(QStringLiteral("Whisper message"), 2,
                            QStringLiteral("Played to the agent only, before they are connected -- \"call for Sales\""))) {
    // The width follows the window that holds the parent, or the primary screen when there is no
    // parent.
    const QWidget* window = parent ? parent->window() : nullptr;
    const int screenWidth = window ? window->width() : QGuiApplication::primaryScreen()->availableGeometry().width();
    setMinimumWidth(0);
    // From 760 upwards the dialog is 660 wide; below that it takes 92 percent in whole pixels, so
    // a window of 700 gives 644.
    setFixedWidth(screenWidth >= kNarrowWindow ? kWidth : screenWidth * 92 / 100);

    auto* splitMark = new QLabel;
    // The pixmap is made for the screen's pixel ratio, so the 20 by 20 mark stays sharp on a
    // high-density display.
    splitMark->setPixmap(MaterialIcons::icon(u"call_split", AppColors::brand()).pixmap(QSize(20, 20), devicePixelRatioF()));
    addHeadingBadge(splitMark);

    m_duringHours->setDestination(m_number.routingType, m_number.routingTarget);
    m_afterHours->setDestination(m_number.afterHoursRouting, m_number.afterHoursTarget);
    m_forward->setText(m_number.forwardNumber.value_or(QString()));
    m_afterHoursForward->setText(m_number.afterHoursForwardNumber.value_or(QString()));
    for (TextField* forward : {m_forward, m_afterHoursForward}) {
        // Only a hint for on-screen keyboards: a hardware keyboard can still enter letters, so the
        // field's check remains necessary.
        forward->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    }
    m_ringFor->setValue(m_number.ringTimeout);
    for (const QString& zone : kTimezones) {
        m_timezoneDropdown->addItem(zone, zone);
    }
    // A stored zone outside the list, such as Europe/Paris, shows as the first entry, but
    // m_timezone keeps the stored one. Saving without picking a zone therefore sends Europe/Paris
    // back.
    m_timezoneDropdown->setCurrentValue(kTimezones.contains(m_timezone) ? m_timezone : kTimezones.first());
    m_greeting->setMaxLength(FieldLimits::spokenMessage);
    m_whisper->setMaxLength(FieldLimits::spokenMessage);
    m_greeting->setText(m_number.voicemailGreeting.value_or(QString()));
    m_whisper->setText(m_number.whisperMessage.value_or(QString()));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);
    column->addWidget(sectionLabel(QStringLiteral("DURING BUSINESS HOURS")));
    column->addWidget(m_duringHours);
    column->addWidget(m_forward);
    column->addWidget(ringForRow(m_ringFor));
    column->addWidget(divider());
    column->addWidget(sectionLabel(QStringLiteral("BUSINESS HOURS")));
    column->addWidget(m_timezoneDropdown);
    // There are always seven rows, Sunday first, even if the number has fewer stored. With only
    // days 1 to 5 stored, days 0 and 6 come from defaultDay and start closed; if a weekday is
    // stored twice, the first is used.
    for (int dayOfWeek = 0; dayOfWeek < 7; ++dayOfWeek) {
        const auto stored = std::find_if(m_number.businessHours.begin(), m_number.businessHours.end(),
                                         [dayOfWeek](const BusinessHours& day) { return day.dayOfWeek == dayOfWeek; });
        auto* row = new DayHoursRow(stored != m_number.businessHours.end() ? *stored
                                                                           : BusinessHours::defaultDay(m_number.id, dayOfWeek));
        m_days.push_back(row);
        column->addWidget(row);
    }
    column->addWidget(divider());
    column->addWidget(sectionLabel(QStringLiteral("OUTSIDE THOSE HOURS")));
    column->addWidget(m_afterHours);
    column->addWidget(m_afterHoursForward);
    column->addWidget(m_greeting);
    column->addWidget(m_whisper);
    auto* scroll = new QuietScrollArea(content, Qt::Vertical);
    scroll->setMinimumHeight(ScrollingDialogHeight::of(content, parent, kScrollHeight));
    body()->addWidget(scroll, 1);

    for (DestinationPicker* picker : {m_duringHours, m_afterHours}) {
        connect(picker, &DestinationPicker::typeChanged, this, &NumberRoutingDialog::showForward);
    }
    for (TextField* forward : {m_forward, m_afterHoursForward}) {
        // textChanged also fires when code sets the text, not just on typing, so the helper line
        // follows both.
        connect(forward->input(), &QLineEdit::textChanged, this, &NumberRoutingDialog::showForward);
    }
    // Connected after the dropdown got its first value, so that setting it cannot overwrite a
    // stored zone that is not in the list.
    connect(m_timezoneDropdown, &AppDropdown::valueChanged, this, [this](const QVariant& zone) { m_timezone = zone.toString(); });
    showForward();

    m_agentsSubscription = container.listen(
        routingAgentsProvider,
        [this](const state::AsyncValue<std::vector<AgentChoice>>& agents) {
            // Without a value, as while the first load is running, both pickers get an empty list.
            const std::vector<AgentChoice> offered = agents.valueOrNull().value_or(std::vector<AgentChoice>{});
            m_duringHours->setAgents(offered);
            m_afterHours->setAgents(offered);
        },
        true);
    // A forwarding number is checked only while calls are forwarded.
    addCheck([this] { return m_duringHours->type() != RoutingType::forward || m_forward->validate(); });
    // With no after-hours type the comparison is true and the check passes, so text left in the
    // hidden field cannot block saving.
    addCheck([this] { return m_afterHours->type() != RoutingType::forward || m_afterHoursForward->validate(); });
    setSubmit([this] { return _save(); });
}

void NumberRoutingDialog::showForward() {
    // The two fields are independent: each is shown only while its own picker is set to forward.
    // An after-hours picker without a type hides its field.
    const std::pair<TextField*, bool> fields[] = {{m_forward, m_duringHours->type() == RoutingType::forward},
                                                  {m_afterHoursForward, m_afterHours->type() == RoutingType::forward}};
    for (const auto& [forward, shown] : fields) {
        forward->setVisible(shown);
        const QString typed = forward->text().trimmed();
        // An empty field shows no helper rather than an error; the missing number is reported by
        // the field's check when the form is submitted.
        if (typed.isEmpty()) {
            forward->setHelper(QString(), {});
        } else if (const std::optional<QString> e164 = Phone::toE164(typed)) {
            // Shows the number in its international form, so that the user can see which country
            // code was assumed before saving.
            forward->setHelper(QStringLiteral("Forwards to ") + *e164, AppColors::success());
        } else {
            forward->setHelper(QStringLiteral("Not a dialable number"), AppColors::danger());
        }
    }
}

QCoro::Task<> NumberRoutingDialog::_save() {
    // Everything is read from the widgets before the first co_await, so edits made while the save
    // runs do not change what is being saved. A daytime picker without a type counts as voicemail,
    // while an after-hours picker without one stays none. Both forward texts go along even if
    // their fields are hidden.
    NumberRoutingSave::Routing routing{.numberId = m_number.id,
                                       .type = m_duringHours->type().value_or(RoutingType::voicemail),
                                       .target = m_duringHours->target(),
                                       .forwardNumber = m_forward->text(),
                                       .ringTimeout = m_ringFor->value(),
                                       .timezone = m_timezone,
                                       .afterHoursType = m_afterHours->type(),
                                       .afterHoursTarget = m_afterHours->target(),
                                       .afterHoursForwardNumber = m_afterHoursForward->text(),
                                       .greeting = m_greeting->text(),
                                       .whisper = m_whisper->text(),
                                       .days = {}};
    // All seven rows are sent, including untouched defaults, so a number that had no stored hours
    // has a full week after its first save.
    for (const DayHoursRow* row : m_days) {
        routing.days.push_back(row->day());
    }
    // `routing` is moved into the job and must not be read after this line.
    const auto job = startSessionJob<NumberRoutingSave>(m_container, ActionReporter(this), std::move(routing));
    co_await whileAlive(this, job->result());
}

}  // namespace zelmo
