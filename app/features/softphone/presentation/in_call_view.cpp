/*
 * Shows a running call in the phone layout and turns its buttons into requests to the softphone
 * controller. The constructor builds the widgets once; from then on render() fills in what
 * changes, run by the softphone state's listener and by a one-second tick that keeps the duration
 * moving. Hold, mute and hang-up change nothing on screen by themselves: their effect comes back
 * through the state. The loudspeaker is the exception, as whether it is on is remembered in this
 * view and undone by the destructor.
 */
#include "features/softphone/presentation/in_call_view.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/presentation/widgets/calling_avatar.h"
#include "features/softphone/presentation/widgets/calling_bottom_sheet.h"
#include "features/softphone/presentation/widgets/calling_keypad.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

using ringlane::CallState;

// The values are positions in m_controls, so their order must match that of `faces` in the
// constructor; a button moved in one list only would get another button's action.
enum Control { keypad, hold, addCall, notes, mute, contacts };

// Draws a circle by giving a square button a corner radius of half its side: a diameter of 72
// gives a radius of 36 and an icon of 32 pixels.
QToolButton* roundButton(int diameter, const QColor& fill, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIconSize({diameter / 2 - 4, diameter / 2 - 4});
    // The sizes go in the style sheet too: the application's sheet would otherwise reset them.
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: %1px; background: %2; min-width: %4px; max-width: %4px;"
                                         " min-height: %4px; max-height: %4px; padding: 0; }"
                                         "QToolButton:hover { background: %3; }")
                              .arg(diameter / 2)
                              .arg(fill.name(QColor::HexArgb), fill.darker(110).name(QColor::HexArgb))
                              .arg(diameter));
    button->setFixedSize(diameter, diameter);
    return button;
}

}  // namespace

MobileActiveCall::MobileActiveCall(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 40, 24, 32);
    column->setSpacing(6);
    m_avatar = new CallingAvatar(96, this);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    m_name = new PlainLabel(QString(), this);
    m_name->setFont(Typography::headline());
    m_number = new PlainLabel(QString(), this);
    m_status = new PlainLabel(QString(), this);
    Typography::setMuted(m_number);
    Typography::setMuted(m_status);
    for (PlainLabel* label : {m_name, m_number, m_status}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    column->addStretch(1);

    const QColor ink = palette().color(QPalette::WindowText);
    const std::pair<QIcon, QString> faces[] = {
        {MaterialIcons::icon(u"dialpad", ink), QStringLiteral("Keypad")},
        {MaterialIcons::icon(u"pause", ink), QStringLiteral("Hold")},
        {MaterialIcons::icon(u"add_call", ink), QStringLiteral("Add call")},
        {MaterialIcons::icon(u"description", ink), QStringLiteral("Notes")},
        {MaterialIcons::icon(u"mic", ink), QStringLiteral("Mute")},
        {MaterialIcons::icon(u"person", ink), QStringLiteral("Contacts")},
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    for (const auto& [icon, label] : faces) {
        auto* button = new QToolButton(this);
        button->setIcon(icon);
        button->setIconSize({28, 28});
        button->setText(label);
        button->setAccessibleName(label);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumSize(88, 76);
        // The list's size before the append is this button's index: Mute, at index 4, lands in row
        // 1, column 1.
        grid->addWidget(button, int(m_controls.size()) / 3, int(m_controls.size()) % 3, Qt::AlignCenter);
        m_controls.append(button);
    }
    // Adding a call, notes and contacts are not offered during a call yet: drawn dimmed, without action.
    for (const int dimmed : {addCall, notes, contacts}) {
        // render() enables and disables only Hold and Mute, so these three stay off for the life
        // of the view.
        m_controls[dimmed]->setEnabled(false);
    }
    connect(m_controls[keypad], &QToolButton::clicked, this, [this] { _showInCallKeypad(); });
    connect(m_controls[hold], &QToolButton::clicked, this, [this] { controller().toggleHold(); });
    connect(m_controls[mute], &QToolButton::clicked, this, [this] { controller().toggleMute(); });
    column->addLayout(grid);
    column->addSpacing(24);

    auto* last = new QHBoxLayout;
    m_end = roundButton(72, AppColors::danger(), this);
    m_end->setIcon(MaterialIcons::icon(u"call_end", AppColors::onColor()));
    m_end->setToolTip(QStringLiteral("End call"));
    m_end->setAccessibleName(QStringLiteral("End call"));
    connect(m_end, &QToolButton::clicked, this, [this] { controller().hangup(); });
    m_speaker = roundButton(52, AppColors::withOpacity(ink, 0.08), this);
    connect(m_speaker, &QToolButton::clicked, this, [this] { _toggleSpeaker(); });
    last->addStretch(1);
    // Stands in for the loudspeaker button and its gap on the other side, so that the end-call
    // button sits in the middle.
    last->addSpacing(52 + 24);
    last->addWidget(m_end);
    last->addSpacing(24);
    last->addWidget(m_speaker);
    last->addStretch(1);
    column->addLayout(last);

    // The tick moves the duration on and the listener follows the call; the direct render() below
    // fills the labels without waiting for either. Both handles are members because their
    // callbacks capture `this` and have to stop with the view.
    m_tick = m_container.read(uiClockProvider)->periodic(std::chrono::seconds(1), [this] { render(); });
    m_softphone = m_container.listen(softphoneControllerProvider, [this](const SoftphoneState&) { render(); });
    render();
}

// _speakerOn is set only after a switch has succeeded, so a view that never turned the loudspeaker
// on sends nothing here. The controller is reached through m_container, which must therefore
// outlive the view.
MobileActiveCall::~MobileActiveCall() {
    if (_speakerOn) {
        controller().setSpeakerphone(false);
    }
}

SoftphoneController& MobileActiveCall::controller() const { return m_container.notifier(softphoneControllerProvider); }

// Reads the state afresh on each run, so it can be called at any time. With no call in the state
// it returns at once and the last texts stay.
void MobileActiveCall::render() {
    const SoftphoneState state = m_container.read(softphoneControllerProvider);
    if (!state.call()) {
        return;
    }
    const ActiveCall& call = *state.call();
    m_avatar->setName(call.displayName());
    m_name->setText(call.displayName());
    m_number->setText(Phone::format(call.remoteNumber()));
    const CallState callState = call.state();
    // A held call counts as live: its duration stays on screen and the Hold button stays enabled,
    // since it is also the way to resume.
    const bool live = callState == CallState::active || callState == CallState::held;
    m_status->setText(live ? Fmt::callDuration(call.elapsed(*m_container.read(uiClockProvider)))
                      : callState == CallState::connecting || callState == CallState::ringing
                          ? QStringLiteral("Dialing...")
                          : QStringLiteral("Connecting..."));

    const QColor ink = palette().color(QPalette::WindowText);
    m_controls[hold]->setText(call.isOnHold() ? QStringLiteral("Resume") : QStringLiteral("Hold"));
    m_controls[hold]->setIcon(
        MaterialIcons::icon(call.isOnHold() ? u"play_arrow" : u"pause", ink));
    m_controls[mute]->setText(call.isMuted() ? QStringLiteral("Unmute") : QStringLiteral("Mute"));
    m_controls[mute]->setIcon(
        MaterialIcons::icon(call.isMuted() ? u"mic_off" : u"mic", ink));
    m_controls[hold]->setEnabled(live);
    m_controls[mute]->setEnabled(live);

    // The text names what a click will do, while the icon's colour shows what is on now.
    const QString speaker = _speakerOn ? QStringLiteral("Turn off loudspeaker") : QStringLiteral("Turn on loudspeaker");
    m_speaker->setToolTip(speaker);
    m_speaker->setAccessibleName(speaker);
    m_speaker->setIcon(MaterialIcons::icon(u"volume_up", _speakerOn ? AppColors::brand() : ink));
}

// The flag and the button change only after the controller has switched. On an error a toast
// appears and both stay as they were, so the next click tries the same change again.
QCoro::Task<> MobileActiveCall::_toggleSpeaker() {
    const bool next = !_speakerOn;
    try {
        co_await whileAlive(this, controller().setSpeakerphone(next));
        _speakerOn = next;
        render();
    } catch (const OwnerGone&) {
        // The view no longer exists here, so this must not fall into the catch-all below, which
        // hands `this` to the toast.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

QCoro::Task<> MobileActiveCall::_showInCallKeypad() {
    auto* sheet = new CallingBottomSheet(this, std::nullopt, true);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(32, 32, 32, 28);
    // The key handler captures the container and not the view, so sending a digit touches no
    // member of the view.
    auto* keys = new CallingKeypad({.dark = true},
                                   [&container = m_container](const QString& key) {
                                       container.notifier(softphoneControllerProvider).sendDigit(key);
                                   },
                                   sheet);
    // A sheet still open when the view is destroyed is closed as if it had been dismissed.
    connect(this, &QObject::destroyed, sheet, &QDialog::reject);
    // Each key 1.25 times as wide as high.
    keys->setFixedHeight(4 * 56 + 3 * 10);
    // Three keys of 70 and two gaps of 10 make 230 pixels across; four rows of 56 and three gaps
    // make 254 down.
    keys->setFixedWidth(3 * 70 + 2 * 10);
    column->addWidget(keys, 0, Qt::AlignHCenter);
    co_await whileAlive(this, sheet->present());
    // Reached only while the view exists: otherwise whileAlive throws OwnerGone and the coroutine
    // ends before this line.
    sheet->deleteLater();
}

}  // namespace zelmo
