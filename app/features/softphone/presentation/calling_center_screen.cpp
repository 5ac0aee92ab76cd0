/*
 * Lays out the calling page and connects its number field, dialer, call panel and banner to the
 * softphone controller. The window width selects a phone page, a row of two panels or a scrolling
 * column. User actions go to the controller, whose state changes come back through present(),
 * which refreshes the header, banner and both panels. The chosen caller ID, the caller ID options
 * and the dialing flag live in this widget and not in the softphone state, so code that changes
 * one of them has to call present() itself.
 */
#include "features/softphone/presentation/calling_center_screen.h"

#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/pasted_number.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/application/caller_id_options_provider.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/presentation/audio_device_dialog.h"
#include "features/softphone/presentation/phone_calling_home.h"
#include "features/softphone/presentation/widgets/calling_call_panel.h"
#include "features/softphone/presentation/widgets/calling_dialer_panel.h"
#include "features/softphone/presentation/widgets/calling_status_banner.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/window_width_watcher.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Widths and heights in pixels; from a window width of kSideBySide upwards the two panels share a
// row.
constexpr int kSideBySide = 1100;
constexpr int kDialerWidth = 340;
constexpr int kStackedDialerHeight = 560;
constexpr int kStackedCallHeight = 340;
const QMargins kCardPadding(16, 12, 16, 16);

// Keeps what can be part of a number as typed.
QString dialable(const QString& text, bool keepKeys) {
    // "+1 (555) 12#" becomes "+155512#" with `keepKeys` and "+155512" without. A plus is kept
    // wherever it stands.
    QString kept;
    for (const QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('+') || (keepKeys && (c == QLatin1Char('*') || c == QLatin1Char('#')))) {
            kept.append(c);
        }
    }
    return kept;
}

}  // namespace

CallingCenterScreen::CallingCenterScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_number(new QLineEdit) {
    m_dialer = new CallingDialerPanel(
        m_number, {.onKey = [this](const QString& key) { _appendDigit(key); },
                   .onPaste = [this] { _paste(); },
                   .onBackspace = [this] { _backspace(); },
                   .onDial = [this] { _dial(); },
                   .onCallerId =
                       [this](std::optional<QString> number) {
                           // The choice is stored here and not in the panel: present() hands it
                           // back for display and _dial() passes it to the controller.
                           _callerId = std::move(number);
                           present(m_container.read(softphoneControllerProvider));
                       }},
        *m_container.read(uiClockProvider));
    m_callPanel = new CallingCallPanel(*m_container.read(uiClockProvider),
                                       {.toggleMute = [this] { controller().toggleMute(); },
                                        .toggleHold = [this] { controller().toggleHold(); },
                                        .hangup = [this] { controller().hangup(); },
                                        .done = [this] { controller().clearFinishedCall(); }});
    m_banner = new CallingStatusBanner([this] { controller().connect(); });
    m_headerSlot = new QWidget;
    auto* headerLayout = new QVBoxLayout(m_headerSlot);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_panels = new QWidget;
    m_panels->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* dialerCard = new SectionCard(m_dialer, kCardPadding, QStringLiteral("Dial pad"), {}, true);
    // layoutPanels() finds the card by this name among the children of m_panels, so the name and
    // the parent set below must both stay.
    dialerCard->setObjectName(QStringLiteral("dialerCard"));
    dialerCard->setParent(m_panels);
    m_callPanel->setParent(m_panels);
    m_widePage = new PageBody({m_headerSlot, m_banner, m_panels}, false);

    // The window's width picks the layout, so neither layout's minimum holds the window wider.
    m_widePage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_widePage);

    m_softphone = m_container.listen(softphoneControllerProvider, [this](const SoftphoneState& state) { present(state); });
    m_callerIds = m_container.listen(
        callerIdOptionsProvider,
        [this](const state::AsyncValue<QList<CallerIdOption>>& options) {
            // While the options have no value the dialer gets an empty list.
            m_options = options.valueOrNull().value_or(QList<CallerIdOption>{});
            present(m_container.read(softphoneControllerProvider));
        },
        true);
    new WindowWidthWatcher(this, [this](int width) { applyWidth(width); });
    // 1280 is above kSideBySide (1100), so the page starts out with its panels in a row.
    applyWidth(1280);
}

CallingCenterScreen::~CallingCenterScreen() = default;

SoftphoneController& CallingCenterScreen::controller() const { return m_container.notifier(softphoneControllerProvider); }

bool CallingCenterScreen::isPhoneLayout() const { return m_stack->currentWidget() != m_widePage; }

// Below the phone breakpoint the phone page is created on first need and kept while the window
// stays that narrow. Above it that page is dropped and the wide page's panels are arranged for the
// width.
void CallingCenterScreen::applyWidth(int windowWidth) {
    if (Breakpoints::isPhone(windowWidth)) {
        if (!m_phoneHome) {
            m_phoneHome = new MobilePhoneHome(m_container, m_router, numberOperations());
            m_phoneHome->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            m_stack->addWidget(m_phoneHome);
        }
        m_stack->setCurrentWidget(m_phoneHome);
        // The wide page's panels are left as they were; layoutPanels() catches up when the window
        // widens again.
        return;
    }
    if (m_phoneHome) {
        // The home starts afresh (filter "All") the next time the window narrows.
        m_stack->removeWidget(m_phoneHome);
        // Deletion waits for the event loop, so the pointer is cleared at once; otherwise the next
        // narrowing would take the dying page for a usable one.
        m_phoneHome->deleteLater();
        m_phoneHome = nullptr;
    }
    m_stack->setCurrentWidget(m_widePage);
    layoutPanels(windowWidth >= kSideBySide);
}

void CallingCenterScreen::layoutPanels(bool sideBySide) {
    // Resizing from 1200 to 1300 changes nothing and stops here. m_laidOut lets the first call
    // through whatever m_sideBySide holds.
    if (m_laidOut && sideBySide == m_sideBySide) {
        return;
    }
    m_laidOut = true;
    m_sideBySide = sideBySide;
    auto* dialerCard = m_panels->findChild<SectionCard*>(QStringLiteral("dialerCard"));
    // In the column layout both panels sit inside the scroll area. They have to move back to
    // m_panels before that area is deleted, or they would be deleted with it.
    dialerCard->setParent(m_panels);
    m_callPanel->setParent(m_panels);
    for (QWidget* old : m_panels->findChildren<QuietScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete old;
    }
    // A widget takes a new layout only once its old one is gone. On the first call there is none,
    // and deleting null does nothing.
    delete m_panels->layout();
    // Fixed sizes set both minimum and maximum and outlive the layout. Without this reset the
    // row's width of 340 would still bind the dialer in the column, and the column's heights of
    // 560 and 340 would carry over to the row.
    dialerCard->setMinimumSize(0, 0);
    dialerCard->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_callPanel->setMinimumSize(0, 0);
    m_callPanel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (sideBySide) {
        auto* row = new QHBoxLayout(m_panels);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(PageBody::kSpacing);
        dialerCard->setFixedWidth(kDialerWidth);
        row->addWidget(dialerCard);
        row->addWidget(m_callPanel, 1);
    } else {
        // Both panels have fixed heights here, 900 in total plus the spacing, so a lower window
        // scrolls the column instead of squeezing them.
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(PageBody::kSpacing);
        dialerCard->setFixedHeight(kStackedDialerHeight);
        m_callPanel->setFixedHeight(kStackedCallHeight);
        column->addWidget(dialerCard);
        column->addWidget(m_callPanel);
        auto* outer = new QVBoxLayout(m_panels);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(new QuietScrollArea(content, Qt::Vertical, m_panels));
    }
    // setParent() hides a widget, so both panels have to be shown again after the moves above.
    dialerCard->show();
    m_callPanel->show();
}

// The one place that refreshes the wide page. It combines the given state with this widget's own
// fields and can be called at any time, even when nothing has changed.
void CallingCenterScreen::present(const SoftphoneState& state) {
    rebuildHeader(state);
    m_banner->present(state);
    m_dialer->present({.registered = state.status() == SoftphoneStatus::registered,
                       .hasCall = state.hasCall(),
                       .dialing = _dialing,
                       .options = m_options,
                       .callerId = _callerId});
    m_callPanel->present(state);
}

void CallingCenterScreen::rebuildHeader(const SoftphoneState& state) {
    const bool registered = state.status() == SoftphoneStatus::registered;
    QString subtitle = state.status().label();
    if (registered) {
        subtitle = QStringLiteral("Softphone ready");
        if (state.callerIdNumber()) {
            subtitle += QStringLiteral(" -- caller ID ") + Phone::format(*state.callerIdNumber());
        }
    }
    // The header depends on the subtitle and on whether the Connect button is there, so these two
    // form the key. An equal key keeps the present header and its buttons instead of rebuilding
    // them on every state change.
    const QString key = subtitle + (registered ? QStringLiteral("|r") : QStringLiteral("|c"));
    if (m_header && key == m_headerKey) {
        return;
    }
    m_headerKey = key;
    delete m_header;
    QList<QWidget*> actions;
    if (!registered) {
        auto* connectButton = new QPushButton(QStringLiteral("Connect softphone"));
        connect(connectButton, &QPushButton::clicked, this, [this] { controller().connect(); });
        actions.append(connectButton);
    }
    auto* audio = new QPushButton(QStringLiteral("Audio devices"));
    StyleRoles::apply(audio, StyleRole::Outlined);
    connect(audio, &QPushButton::clicked, this, [this] { _showAudioDevices(); });
    actions.append(audio);
    m_header = new PageHeader(QStringLiteral("Calling Center"), subtitle, actions, m_headerSlot);
    m_headerSlot->layout()->addWidget(m_header);
}

// Gives the phone page the same line edit and the same editing steps as the wide dialer, so both
// work on one number. Here _dial() hands its task back, whereas the dialer's callback drops it.
CallingNumberField CallingCenterScreen::numberOperations() {
    return {m_number, [this](const QString& key) { _appendDigit(key); }, [this] { _backspace(); },
            [this] { return _dial(); }};
}

// Key presses, backspace and paste all end here. The cursor goes to the end because the key and
// backspace edits work there, wherever it stood before.
void CallingCenterScreen::_setNumber(const QString& raw) {
    m_number->setText(Phone::formatAsTyped(raw));
    m_number->setCursorPosition(int(m_number->text().size()));
    present(m_container.read(softphoneControllerProvider));
}

// The formatting is stripped before the key is added, so that the number is formatted afresh from
// its bare characters.
void CallingCenterScreen::_appendDigit(const QString& key) { _setNumber(dialable(m_number->text(), true) + key); }

void CallingCenterScreen::_backspace() {
    // Removing the last character of the bare number takes away a digit or key. Taken from the
    // formatted text, it might be only a bracket or space that formatting would put back.
    const QString kept = dialable(m_number->text(), true);
    if (!kept.isEmpty()) {
        _setNumber(kept.chopped(1));
    }
}

// Replaces the number in the field instead of adding to it; an empty clipboard leaves the field
// alone.
void CallingCenterScreen::_paste() {
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) {
        // The digits of a note copied with the number ("best after 5pm") are not the number's.
        const auto pasted = PastedNumber::read(text);
        // Text in which no number is recognised is filtered as a whole. Star and hash are dropped
        // in either case.
        _setNumber(dialable(pasted ? pasted->number : text, false));
    }
}

QCoro::Task<> CallingCenterScreen::_dial() {
    const QString number = m_number->text().trimmed();
    if (!Phone::isDialable(number)) {
        AppToast::warning(this, QStringLiteral("Enter a complete phone number first."));
        co_return;
    }
    // present() runs on both sides of the call because _dialing is not part of the softphone state
    // and a change to it triggers no refresh.
    _dialing = true;
    present(m_container.read(softphoneControllerProvider));
    try {
        co_await whileAlive(this, controller().dial(number, _callerId));
        // Cleared only after the call succeeded; a failure leaves the number in the field for
        // another try.
        m_number->clear();
    } catch (const OwnerGone&) {
        // Leaves without resetting _dialing or calling present(), since both would use `this`
        // after its end.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    _dialing = false;
    present(m_container.read(softphoneControllerProvider));
}

// The device ids are read after the probe has finished, so a selection changed during the wait is
// still picked up. If the probe fails, no dialog is created.
QCoro::Task<> CallingCenterScreen::_showAudioDevices() {
    SoftphoneController& softphone = controller();
    const AudioDeviceProbe probe = co_await whileAlive(this, softphone.probeAudioDevices());
    auto* dialog = new AudioDeviceDialog(m_container, probe, softphone.selectedAudioInputId(),
                                         softphone.selectedAudioOutputId(), this);
    co_await whileAlive(this, dialog->ask());
    // ask() leaves the closed dialog in place, and as a child it would otherwise stay until the
    // screen itself is destroyed.
    dialog->deleteLater();
}

}  // namespace zelmo
