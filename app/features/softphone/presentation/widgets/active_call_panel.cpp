/*
 * Lays out the dock's view of one call: caller row, number, pills and a row of controls. The call
 * is copied at construction and not replaced afterwards, so a change such as mute or hold shows
 * only in a panel built anew. Button presses go through the container to the softphone controller;
 * nothing here changes the call itself. The talk time is the one part that moves, when tick()
 * swaps the time pill for a new one.
 */
#include "features/softphone/presentation/widgets/active_call_panel.h"

#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/presentation/call_keys.h"
#include "features/softphone/presentation/widgets/call_button.h"
#include "features/softphone/presentation/widgets/in_call_keypad.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo::detail {
namespace {

using ringlane::CallState;

// A held call counts as live, so its talk time stays in view and its controls stay usable, Resume
// among them.
bool isLive(const ActiveCall& call) { return call.state() == CallState::active || call.state() == CallState::held; }

}  // namespace

// The container and the clock are kept by reference, so both must outlive the panel.
ActiveCallPanel::ActiveCallPanel(state::ProviderContainer& container, const ActiveCall& call, NoiseCancellationMode noise,
                                 Clock& clock, QWidget* parent)
    : QWidget(parent), m_container(container), m_call(call), m_clock(clock), m_pills(new QHBoxLayout) {
    setObjectName(QStringLiteral("activeCallPanel"));
    const bool live = isLive(call);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    auto* who = new QHBoxLayout;
    who->setSpacing(8);
    who->addWidget(new IconView(MaterialIcons::icon(call.isIncoming() ? u"call_received" : u"call_made"),
                                live ? AppColors::success() : AppColors::info(), 18, this));
    auto* name = new ElidedLabel(call.displayName(), 1, this);
    name->setObjectName(QStringLiteral("callName"));
    name->setFont(Typography::title());
    who->addWidget(name, 1);
    column->addLayout(who);

    auto* number = new PlainLabel(Phone::format(call.remoteNumber()), this);
    Typography::setMuted(number);
    column->addWidget(number);

    m_pills->setSpacing(6);
    // Put in first, before the hold pill and the stretch; later swaps reuse its place, so it stays
    // leftmost.
    showTimePill();
    if (call.isOnHold()) {
        m_pills->addWidget(new AppPill(QStringLiteral("ON HOLD"), AppColors::warning(), {}, false, this));
    }
    m_pills->addStretch(1);
    column->addLayout(m_pills);
    column->addSpacing(6);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(0);
    // Yields an empty function unless the call is live, which CallButton takes as disabled. The
    // controller is looked up at each click, not once here, and the returned function holds only
    // the container and the command.
    const auto action = [&](std::function<void(SoftphoneController&)> run) -> std::function<void()> {
        if (!live) {
            return {};
        }
        return [&container, run = std::move(run)] { run(container.notifier(softphoneControllerProvider)); };
    };
    const bool muted = call.isMuted();
    const bool held = call.isOnHold();
    // Every mode but off counts as on, so pressing the button in such a mode switches to off, and
    // pressing it from off goes to standard.
    const bool noiseOn = noise != NoiseCancellationMode::off;
    struct Control {
        CallButton::Look look;
        std::function<void()> run;
        QKeySequence key = {};
    };
    const std::vector<Control> buttons{
        {{muted ? u"mic_off" : u"mic", muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"), muted},
         action([](SoftphoneController& softphone) { softphone.toggleMute(); }), CallKeys::mute()},
        {{held ? u"play_arrow" : u"pause", held ? QStringLiteral("Resume") : QStringLiteral("Hold"), held},
         action([](SoftphoneController& softphone) { softphone.toggleHold(); }), CallKeys::hold()},
        {{u"noise_aware", QStringLiteral("Noise ") + noise.wire(), noiseOn},
         action([noiseOn](SoftphoneController& softphone) {
             softphone.setNoiseCancellation(noiseOn ? NoiseCancellationMode::off : NoiseCancellationMode::standard);
         })},
        {{u"dialpad", QStringLiteral("Keypad")},
         live ? std::function<void()>([this] {
             auto* keypad = new InCallKeypad(
                 [&container = m_container](const QString& digit) {
                     container.notifier(softphoneControllerProvider).sendDigit(digit);
                 },
                 window());
             keypad->move(window()->geometry().center() - QPoint(InCallKeypad::kWidth / 2, keypad->sizeHint().height() / 2));
             keypad->show();
         })
              : std::function<void()>()},
        {{u"call_end", QStringLiteral("End"), false, true},
         [&container] { container.notifier(softphoneControllerProvider).hangup(); }, CallKeys::hangUp()},
    };
    for (const Control& control : buttons) {
        auto* button = new CallButton(control.look, control.run, this);
        // The key serves the tooltip alone; a control without one, such as noise or the keypad,
        // gets no tooltip here.
        if (!control.key.isEmpty()) {
            button->setToolTip(CallKeys::toolTip(control.look.caption, control.key));
        }
        controls->addWidget(button, 1);
    }
    column->addLayout(controls);
}

// Makes a fresh pill each time instead of editing the old one. Before the call is live, connecting
// and ringing both read as Ringing, and Connecting is left for any other state.
void ActiveCallPanel::showTimePill() {
    QWidget* pill = isLive(m_call)
                        ? new AppPill(Fmt::callDuration(m_call.elapsed(m_clock)), AppColors::success(),
                                      MaterialIcons::icon(u"timer"), false, this)
                        : new AppPill(m_call.state() == CallState::connecting || m_call.state() == CallState::ringing
                                          ? QStringLiteral("Ringing")
                                          : QStringLiteral("Connecting"),
                                      AppColors::info(), MaterialIcons::icon(u"ring_volume"), false, this);
    pill->setObjectName(QStringLiteral("callTimePill"));
    // The first run appends to the row; later ones put the new pill in the old one's place and
    // leave deleting the old one to the event loop.
    if (m_timePill) {
        m_pills->replaceWidget(m_timePill, pill);
        m_timePill->deleteLater();
    } else {
        m_pills->addWidget(pill);
    }
    m_timePill = pill;
}

void ActiveCallPanel::tick() {
    // Before the call is live the pill's text does not depend on the clock, so there is nothing to
    // redraw.
    if (isLive(m_call)) {
        showTimePill();
    }
}

}  // namespace zelmo::detail
