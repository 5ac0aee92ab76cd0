/*
 * Builds the form for a new or existing ring group and writes it back in one save. The constructor
 * copies the group into the widgets and into m_strategy and m_memberIds, then subscribes to the
 * agent list. Whenever that list changes state, showMembers swaps the content of the members slot,
 * while m_memberIds keeps the selection outside the widget being swapped. Submitting runs _save,
 * which reads the widgets and those two fields and starts a session job with the result.
 */
#include "features/routing/presentation/ring_group_dialog.h"

#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/routing/application/ring_group_jobs.h"
#include "features/routing/application/routing_providers.h"
#include "features/routing/presentation/widgets/ring_member_list.h"
#include "features/routing/presentation/widgets/scrolling_dialog_height.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/stepped_slider.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QUuid>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kSkeletonHeight = 120;
constexpr int kScrollHeight = 620;

TextField::Options nameOptions() {
    TextField::Options options;
    options.label = QStringLiteral("Name *");
    options.hint = QStringLiteral("Sales");
    // Returns the error text, or nullopt when the name is acceptable. The text is trimmed for the
    // test, so a name made of spaces counts as missing.
    options.check = [](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty()) {
            return QStringLiteral("Give the group a name.");
        }
        return std::nullopt;
    };
    return options;
}

QString titleFor(const std::optional<RingGroup>& group) {
    return group ? QStringLiteral("Edit ") + group->name : QStringLiteral("New Ring Group");
}

// Keeps the order of group->members, because the position in this list becomes the ring order when
// _save numbers it. A new group gives an empty list.
QStringList memberIdsOf(const std::optional<RingGroup>& group) {
    QStringList ids;
    if (group) {
        for (const RingGroupMember& member : group->members) {
            ids << member.userId;
        }
    }
    return ids;
}

}  // namespace

// The base class takes its title and button text from the parameter before m_group moves it away,
// so the later initialisers read m_group instead. This depends on m_group being declared ahead of
// m_groupId, m_strategy and m_memberIds in the class, since members are initialised in declaration
// order.
RingGroupDialog::RingGroupDialog(state::ProviderContainer& container, std::optional<RingGroup> group, QWidget* parent)
    : FormScaffoldDialog(titleFor(group), group ? QStringLiteral("Save") : QStringLiteral("Create"), parent,
                         container.read(uiClockProvider)),
      m_container(container),
      m_group(std::move(group)),
      m_groupId(m_group ? m_group->id : QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_strategy(m_group ? m_group->strategy : RingStrategy(RingStrategy::simultaneous)),
      m_memberIds(memberIdsOf(m_group)),
      m_name(new TextField(nameOptions())),
      m_strategyDropdown(new AppDropdown(QStringLiteral("Strategy"))),
      m_description(new PlainLabel),
      m_ringFor(new SteppedSlider(5, 120, 5, QStringLiteral("s"))),
      m_membersSlot(new QWidget),
      m_emptyWarning(new InfoNote(QStringLiteral("A group with no members will not ring anyone. Calls routed here would go "
                                                 "unanswered."),
                                  MaterialIcons::icon(u"warning", AppColors::warning()), AppColors::warning())),
      m_active(nullptr) {
    setMinimumWidth(0);
    setFixedWidth(kWidth);
    m_name->setMaxLength(FieldLimits::name);
    m_name->setText(m_group ? m_group->name : QString());
    addField(m_name);

    // Each entry shows the label and carries the wire text as its value; the change handler below
    // turns that wire text back into a strategy.
    for (const RingStrategy::Value value : RingStrategy::all()) {
        m_strategyDropdown->addItem(RingStrategy(value).label(), RingStrategy(value).wire());
    }
    m_strategyDropdown->setCurrentValue(m_strategy.wire());
    // Connected after the starting value is set, so filling the drop-down cannot run this handler
    // while the form is half built.
    connect(m_strategyDropdown, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_strategy = RingStrategy::fromWire(value.toString());
        showStrategy();
    });
    m_description->setFont(Typography::caption());
    m_description->setWordWrap(true);
    Typography::setMuted(m_description);
    // The slider was built with the range 5 to 120 and a step of 5, in seconds. A new group starts
    // from the default ring time instead of the lower end.
    m_ringFor->setValue(m_group ? m_group->ringTimeout : RingGroup::kDefaultRingTimeout);

    auto* ringRow = new QHBoxLayout;
    ringRow->setSpacing(12);
    ringRow->addWidget(new PlainLabel(QStringLiteral("Ring for")));
    ringRow->addWidget(m_ringFor, 1);
    auto* members = new PlainLabel(QStringLiteral("MEMBERS"));
    members->setFont(Typography::overline());
    Typography::setMuted(members);
    WidgetSlot::layoutOf(m_membersSlot);
    auto* active = new SwitchRow(QStringLiteral("Active"));
    // The switch is created by its row, which is why m_active starts as null in the initialiser
    // list and is filled in here. The pointer must be set before _save can read it.
    m_active = active->toggle();
    m_active->setChecked(m_group ? m_group->isActive : true);

    // Everything except the name goes into this scrolled column; the name was already placed
    // outside it with addField.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(10);
    column->addWidget(m_strategyDropdown);
    column->addWidget(m_description);
    column->addLayout(ringRow);
    column->addWidget(members);
    column->addWidget(m_membersSlot);
    column->addWidget(m_emptyWarning);
    column->addWidget(active);
    m_scroll = new QuietScrollArea(content, Qt::Vertical);
    body()->addWidget(m_scroll, 1);

    // No member list exists yet, so this call just fills in the description. The list gets its
    // sequential flag later, through its constructor in showMembers.
    showStrategy();
    m_emptyWarning->setVisible(m_memberIds.isEmpty());
    // Comes after the slot and m_scroll are set up, because showMembers uses both. The callback
    // captures this, so the subscription is held in a member and shares the dialog's lifetime.
    m_agentsSubscription = container.listen(
        routingAgentsProvider, [this](const state::AsyncValue<std::vector<AgentChoice>>& agents) { showMembers(agents); }, true);
    setSubmit([this] { return _save(); });
    // Focus given to the dialog as a whole goes on to the name's line edit.
    setFocusProxy(m_name->input());
    m_name->input()->setFocus();
}

// The slot holds different kinds of widget over time. The cast gives null for the skeleton, the
// failure note and the plain label, and also before any content has been set, so callers must
// check the result.
RingMemberList* RingGroupDialog::memberList() const {
    return qobject_cast<RingMemberList*>(m_membersContent);
}

// Runs once during construction and again on each strategy change. A list already on screen is
// updated in place, so its ticks are not lost by rebuilding it.
void RingGroupDialog::showStrategy() {
    m_description->setText(m_strategy.description());
    if (RingMemberList* list = memberList()) {
        list->setSequential(m_strategy == RingStrategy::sequential);
    }
}

// Builds one widget for the current state of the agent list and puts it in place of the previous
// one. None of the branches changes m_memberIds, so a reload or a failure leaves the selection as
// it was.
void RingGroupDialog::showMembers(const state::AsyncValue<std::vector<AgentChoice>>& agents) {
    QWidget* content = agents.when(
        [this](const std::vector<AgentChoice>& choices) -> QWidget* {
            if (choices.empty()) {
                auto* none = new PlainLabel(QStringLiteral("No active users to add."));
                Typography::setMuted(none);
                return none;
            }
            // Seeded from m_memberIds rather than m_group, so ticks made before a reload of the
            // agents reappear in the new list.
            auto* list = new RingMemberList(choices, m_memberIds, m_strategy == RingStrategy::sequential);
            // Copies each change out of the list at once. _save and the warning depend on
            // m_memberIds alone and work without a list on screen.
            connect(list, &RingMemberList::membersChanged, this, [this](const QStringList& ids) {
                m_memberIds = ids;
                m_emptyWarning->setVisible(m_memberIds.isEmpty());
            });
            return list;
        },
        [](std::exception_ptr) -> QWidget* {
            // The members stay as they were and are written back unchanged.
            return new InfoNote(QStringLiteral("Could not load the agent list."),
                                MaterialIcons::icon(u"error_outline", AppColors::danger()), AppColors::danger());
        },
        [this]() -> QWidget* { return new Skeleton(kSkeletonHeight, std::nullopt, 6, nullptr, m_container.read(uiClockProvider)); });
    // Needs the old content as well as the new, so m_membersContent is updated after this call.
    WidgetSlot::replace(m_membersSlot, m_membersContent, content);
    m_membersContent = content;
    // The form grows with the member list, as far as the window allows.
    m_scroll->widget()->adjustSize();
    m_scroll->setMinimumHeight(ScrollingDialogHeight::of(m_scroll->widget(), parentWidget(), kScrollHeight));
}

// Collects the form into one job. The create flag follows from m_group, which saving does not
// change, so a second attempt on a new group is again a create under the same m_groupId.
QCoro::Task<> RingGroupDialog::_save() {
    RingGroupSave::Group group{.id = m_groupId,
                               .create = !m_group,
                               .name = m_name->text(),
                               .strategy = m_strategy,
                               .ringTimeout = m_ringFor->value(),
                               .isActive = m_active->isChecked(),
                               .members = {}};
    // Positions count from 1 in list order: for the ids b, a the entries are 1 for b and 2 for a.
    for (qsizetype n = 0; n < m_memberIds.size(); ++n) {
        group.members.push_back(MemberEntry{int(n) + 1, m_memberIds[n]});
    }
    const auto job = startSessionJob<RingGroupSave>(m_container, ActionReporter(this), std::move(group));
    // The wait is tied to the dialog, which may be closed before the job has finished.
    co_await whileAlive(this, job->result());
}

}  // namespace zelmo
