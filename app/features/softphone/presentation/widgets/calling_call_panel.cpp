/*
 * Shows the current call as a card with two pages, an empty state and the call itself. present()
 * stores the call and starts or stops a one-second timer; both it and the timer end in render(),
 * which sets the changing parts from the stored call. Labels and buttons are made once and updated
 * in place, while the pills are thrown away and made again. Button presses only run the given
 * actions, and their effect shows once present() is called with a newer state.
 */
#include "features/softphone/presentation/widgets/calling_call_panel.h"

#include "core/theme/style_role.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/presentation/call_keys.h"
#include "features/softphone/domain/call_end_reason.h"
#include "features/softphone/presentation/widgets/calling_avatar.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/typography.h"

#include "base/clock.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

using ringlane::CallState;

// A held call still counts, so it keeps its talk time and its Resume button works.
bool isLive(CallState state) { return state == CallState::active || state == CallState::held; }

// An empty list just clears the slot. The slot must have its layout before pills are added.
void replacePills(QWidget* slot, const QList<std::pair<QString, QColor>>& pills) {
    // Deleted at once and not through deleteLater(), which would leave the old pills as children
    // for pills() to list until the event loop ran. Deleting a widget also takes it out of the
    // layout.
    for (QWidget* old : slot->findChildren<AppPill*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete old;
    }
    for (const auto& [label, color] : pills) {
        slot->layout()->addWidget(new AppPill(label, color, {}, false, slot));
    }
}

QPushButton* controlButton(QStringView glyph, const QColor& color, QWidget* parent) {
    auto* button = new QPushButton(MaterialIcons::icon(glyph, color), QString(), parent);
    StyleRoles::apply(button, StyleRole::Outlined);
    button->setMinimumHeight(40);
    return button;
}

}  // namespace

CallingCallPanel::CallingCallPanel(Clock& clock, Actions actions, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_actions(std::move(actions)) {
    auto* content = new QWidget;
    m_pages = new QStackedLayout(content);
    // Order matters: the empty state is page 0 and the call page 1, the indexes render() and
    // showsCall() use. The first page added becomes the current one, so the empty state shows
    // until present() brings a call.
    m_pages->addWidget(new EmptyState(MaterialIcons::icon(u"call", AppColors::brand()),
                                      QStringLiteral("No call in progress"),
                                      QStringLiteral("Dial a number, or click any phone number elsewhere in the app to "
                                                     "start a call.")));

    auto* callPage = new QWidget;
    auto* column = new QVBoxLayout(callPage);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    m_avatar = new CallingAvatar(72, callPage);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    m_name = new PlainLabel(QString(), callPage);
    m_name->setFont(Typography::title());
    m_number = new PlainLabel(QString(), callPage);
    m_line = new PlainLabel(QString(), callPage);
    Typography::setMuted(m_number);
    Typography::setMuted(m_line);
    for (PlainLabel* label : {m_name, m_number, m_line}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    m_statusRow = new QWidget(callPage);
    auto* statusLayout = new QHBoxLayout(m_statusRow);
    statusLayout->setContentsMargins(0, 6, 0, 6);
    statusLayout->setSpacing(6);
    column->addWidget(m_statusRow, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_mute = controlButton(u"mic", palette().color(QPalette::WindowText), callPage);
    m_hold = controlButton(u"pause", palette().color(QPalette::WindowText), callPage);
    m_hangup = new QPushButton(MaterialIcons::icon(u"call_end", AppColors::onColor()), QStringLiteral("Hang up"),
                               callPage);
    StyleRoles::apply(m_hangup, StyleRole::Danger);
    m_hangup->setMinimumHeight(40);
    // Set once, since this caption never changes; mute and hold get their tooltips in render().
    m_hangup->setToolTip(CallKeys::toolTip(m_hangup->text(), CallKeys::hangUp()));
    m_done = new QPushButton(QStringLiteral("Done"), callPage);
    m_done->setMinimumHeight(40);
    for (QPushButton* button : {m_mute, m_hold, m_hangup, m_done}) {
        buttons->addWidget(button);
    }
    // The actions are run without a check, so the owner has to supply all four.
    connect(m_mute, &QPushButton::clicked, this, [this] { m_actions.toggleMute(); });
    connect(m_hold, &QPushButton::clicked, this, [this] { m_actions.toggleHold(); });
    connect(m_hangup, &QPushButton::clicked, this, [this] { m_actions.hangup(); });
    connect(m_done, &QPushButton::clicked, this, [this] { m_actions.done(); });
    column->addLayout(buttons);
    column->addStretch(1);
    m_pages->addWidget(callPage);

    m_directionSlot = new QWidget;
    auto* slotLayout = new QHBoxLayout(m_directionSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_directionSlot->setFixedHeight(26);  // the card sizes its header strip when it is made
    auto* card = new SectionCard(content, QMargins(16, 12, 16, 16), QStringLiteral("Active call"), {m_directionSlot}, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}

CallingCallPanel::~CallingCallPanel() = default;

void CallingCallPanel::present(const SoftphoneState& state) {
    m_call = state.call();
    // A running timer is kept when a new state arrives, so frequent updates do not restart the
    // second. It stops only when the state has no call, not when a call has ended but is still
    // shown.
    if (!state.hasCall()) {
        m_tick.reset();
    } else if (!m_tick) {
        m_tick = m_clock.periodic(std::chrono::seconds(1), [this] { render(); });
    }
    render();
}

void CallingCallPanel::render() {
    m_pages->setCurrentIndex(m_call ? 1 : 0);
    if (!m_call) {
        // The direction pill sits outside the pages, so switching to the empty state would not
        // hide it.
        replacePills(m_directionSlot, {});
        return;
    }
    const ActiveCall& call = *m_call;
    replacePills(m_directionSlot, {{call.isIncoming() ? QStringLiteral("INBOUND") : QStringLiteral("OUTBOUND"),
                                    call.isIncoming() ? AppColors::info() : AppColors::brand()}});
    m_avatar->setName(call.displayName());
    m_name->setText(call.displayName());
    m_number->setText(Phone::format(call.remoteNumber()));
    // The line number may be missing or empty; either way the label is hidden and its text
    // cleared.
    const bool ownLine = call.lineNumber() && !call.lineNumber()->isEmpty();
    m_line->setVisible(ownLine);
    m_line->setText(ownLine ? QStringLiteral("via ") + Phone::format(*call.lineNumber()) : QString());

    const CallState state = call.state();
    QList<std::pair<QString, QColor>> status;
    // Tested first, so an ended call shows its reason or Ended and never a talk time, whatever its
    // state says.
    if (!call.isUp()) {
        // A placed call that never connected says why, as the dock's wrap-up does.
        const std::optional<CallEndReason>& notConnected = call.notConnected();
        status.append({notConnected ? CallEndReasons::label(*notConnected) : QStringLiteral("Ended"),
                       AppColors::inactive()});
    } else if (isLive(state)) {
        status.append({Fmt::callDuration(call.elapsed(m_clock)), AppColors::success()});
    } else if (state == CallState::connecting || state == CallState::ringing) {
        // Both read as Ringing, and Connecting is left for any other state of a call that is up
        // but not live.
        status.append({QStringLiteral("Ringing"), AppColors::warning()});
    } else {
        status.append({QStringLiteral("Connecting"), AppColors::warning()});
    }
    // Added after the pill above and not in its place, so a live call on hold shows its time as
    // well.
    if (call.isOnHold()) {
        status.append({QStringLiteral("ON HOLD"), AppColors::warning()});
    }
    replacePills(m_statusRow, status);

    const bool ended = !call.isUp();
    const QColor ink = palette().color(QPalette::WindowText);
    m_mute->setText(call.isMuted() ? QStringLiteral("Unmute") : QStringLiteral("Mute"));
    m_mute->setIcon(MaterialIcons::icon(call.isMuted() ? u"mic_off" : u"mic", ink));
    m_hold->setText(call.isOnHold() ? QStringLiteral("Resume") : QStringLiteral("Hold"));
    m_hold->setIcon(MaterialIcons::icon(call.isOnHold() ? u"play_arrow" : u"pause", ink));
    // Built from the captions set just above, so the tooltips say Unmute or Resume when the
    // buttons do.
    m_mute->setToolTip(CallKeys::toolTip(m_mute->text(), CallKeys::mute()));
    m_hold->setToolTip(CallKeys::toolTip(m_hold->text(), CallKeys::hold()));
    // Until the call is live these two are visible but disabled; once it has ended, Done takes the
    // place of all three call buttons.
    m_mute->setEnabled(isLive(state));
    m_hold->setEnabled(isLive(state));
    m_mute->setVisible(!ended);
    m_hold->setVisible(!ended);
    m_hangup->setVisible(!ended);
    m_done->setVisible(ended);
}

// Reads the labels back from the pill widgets, not from the call: direction first, then the time
// or status, then the hold mark.
QStringList CallingCallPanel::pills() const {
    QStringList labels;
    for (const QWidget* slot : {m_directionSlot, m_statusRow}) {
        for (const AppPill* pill : slot->findChildren<AppPill*>(QString(), Qt::FindDirectChildrenOnly)) {
            labels.append(pill->label());
        }
    }
    return labels;
}

bool CallingCallPanel::showsCall() const { return m_pages->currentIndex() == 1; }

}  // namespace zelmo
