/*
 * Builds the phone-style calling page and switches it between the home view and an active call. A
 * listener on the softphone controller hands each state to present, which swaps the stacked pages
 * and updates the connection strip with its Reconnect button. The All and Missed buttons both go
 * through setFilter, which drives the recent calls list. The dial pad opens as a sheet that shares
 * the page's number field, so redial only has to fill that field and open the sheet.
 */
#include "features/softphone/presentation/phone_calling_home.h"

#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/presentation/in_call_view.h"
#include "features/softphone/presentation/phone_dial_pad.h"
#include "features/softphone/presentation/widgets/mobile_recent_calls_list.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kFabSize = 60;
constexpr int kFabMargin = 20;
// Window height in pixels from which the dial pad sheet takes the smaller share.
constexpr int kTallScreen = 650;

QPushButton* segment(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setCheckable(true);
    button->setMinimumWidth(96);
    // The checked background needs the HexArgb form, because the plain colour name drops the alpha
    // and the tint would turn solid.
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; }"
                                         "QPushButton:checked { background: %3; color: %4; }")
                              .arg(AppColors::muted().name(), AppColors::inactive().name(),
                                   AppColors::withOpacity(AppColors::brand(), 0.14).name(QColor::HexArgb),
                                   AppColors::brand().name()));
    return button;
}

}  // namespace

MobilePhoneHome::MobilePhoneHome(state::ProviderContainer& container, routing::Router& router, CallingNumberField number,
                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_number(std::move(number)) {
    m_pages = new QStackedLayout(this);
    m_home = new QWidget(this);
    m_pages->addWidget(m_home);
    auto* column = new QVBoxLayout(m_home);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(12);

    auto* title = new PlainLabel(QStringLiteral("Phone"), m_home);
    title->setFont(Typography::headline());
    column->addWidget(title);

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_all = segment(QStringLiteral("All"), m_home);
    m_missed = segment(QStringLiteral("Missed"), m_home);
    // A button group is exclusive by default, so checking one segment unchecks the other, and a
    // click on the checked one leaves it checked.
    auto* group = new QButtonGroup(this);
    group->addButton(m_all);
    group->addButton(m_missed);
    connect(m_all, &QPushButton::clicked, this, [this] { setFilter(MobileCallFilter::all); });
    connect(m_missed, &QPushButton::clicked, this, [this] { setFilter(MobileCallFilter::missed); });
    segments->addWidget(m_all);
    segments->addWidget(m_missed);
    segments->addStretch(1);
    column->addLayout(segments);

    m_strip = new QWidget(m_home);
    m_strip->setObjectName(QStringLiteral("softphoneStrip"));
    m_strip->setAttribute(Qt::WA_StyledBackground);
    // The selector names the strip itself, so its label and button do not take on the tinted
    // background.
    m_strip->setStyleSheet(QStringLiteral("#softphoneStrip { background: %1; border-radius: 8px; }")
                               .arg(AppColors::withOpacity(AppColors::warning(), 0.1).name(QColor::HexArgb)));
    auto* stripRow = new QHBoxLayout(m_strip);
    stripRow->setContentsMargins(12, 8, 8, 8);
    stripRow->setSpacing(10);
    auto* stripIcon = new QLabel(m_strip);
    stripIcon->setPixmap(MaterialIcons::icon(u"wifi_tethering_off", AppColors::warning()).pixmap(20, 20));
    m_stripText = new PlainLabel(QString(), m_strip);
    m_stripText->setWordWrap(true);
    // Caps the wrapped text at two lines plus 2 pixels, so a long error message cannot push the
    // list down; a line spacing of 17 gives 36 pixels.
    m_stripText->setMaximumHeight(QFontMetrics(m_stripText->font()).lineSpacing() * 2 + 2);
    m_reconnect = new QPushButton(QStringLiteral("Reconnect"), m_strip);
    StyleRoles::apply(m_reconnect, StyleRole::Outlined);
    connect(m_reconnect, &QPushButton::clicked, this,
            [this] { m_container.notifier(softphoneControllerProvider).connect(); });
    stripRow->addWidget(stripIcon);
    stripRow->addWidget(m_stripText, 1);
    stripRow->addWidget(m_reconnect);
    column->addWidget(m_strip);

    auto* heading = new PlainLabel(QStringLiteral("Recent calls"), m_home);
    heading->setFont(Typography::title());
    column->addWidget(heading);
    m_recentCalls = new MobileRecentCallsList(
        m_container, [this](const CallLog& call) { redial(call); }, m_home);
    column->addWidget(m_recentCalls, 1);

    // Child of the home view but in no layout: resizeEvent places it over the list, and it
    // disappears with the home view during a call.
    m_dialPadButton = new QToolButton(m_home);
    m_dialPadButton->setIcon(MaterialIcons::icon(u"dialpad", AppColors::onColor()));
    m_dialPadButton->setIconSize({26, 26});
    m_dialPadButton->setToolTip(QStringLiteral("Open dial pad"));
    m_dialPadButton->setAccessibleName(QStringLiteral("Open dial pad"));
    // The arguments fill the lowest remaining markers in turn: 30 for the radius, the two colours,
    // then 60 for the sides. A radius of half the side makes the button a circle.
    m_dialPadButton->setStyleSheet(QStringLiteral("QToolButton { border-radius: %1px; background: %2; min-width: %4px;"
                                                  " max-width: %4px; min-height: %4px; max-height: %4px; padding: 0; }"
                                                  "QToolButton:hover { background: %3; }")
                                       .arg(kFabSize / 2)
                                       .arg(AppColors::brand().name(), AppColors::brand().darker(115).name())
                                       .arg(kFabSize));
    m_dialPadButton->setFixedSize(kFabSize, kFabSize);
    connect(m_dialPadButton, &QToolButton::clicked, this, [this] { _openDialPad(); });

    setFilter(MobileCallFilter::all);
    // Comes last because present uses the strip, its label and button and the stacked pages, which
    // must all exist by then.
    m_softphone = m_container.listen(
        softphoneControllerProvider, [this](const SoftphoneState& state) { present(state); }, true);
}

MobilePhoneHome::~MobilePhoneHome() = default;

// A window 800 pixels high gets 0.78, a sheet share of 624 pixels; one of 600 gets 0.92, which is
// 552.
qreal MobilePhoneHome::dialPadShare(int windowHeight) { return windowHeight >= kTallScreen ? 0.78 : 0.92; }

void MobilePhoneHome::setFilter(MobileCallFilter filter) {
    _filter = filter;
    // The exclusive group ignores unchecking its checked button. Going from All to Missed, this
    // line therefore changes nothing, and checking Missed on the next one clears All.
    m_all->setChecked(filter == MobileCallFilter::all);
    m_missed->setChecked(filter == MobileCallFilter::missed);
    m_recentCalls->setMissedOnly(filter == MobileCallFilter::missed);
}

PlainLabel* MobilePhoneHome::listMessage() const { return m_recentCalls->message(); }

// The number goes into the field as if typed, so the sheet opens ready to call it.
void MobilePhoneHome::redial(const CallLog& call) {
    m_number.field->setText(Phone::formatAsTyped(call.otherNumber()));
    // setText does not emit textEdited, so the field's callback is called by hand, after the text
    // is in place so that it finds the new number.
    m_number.onDigit(QString());
    _openDialPad();
}

void MobilePhoneHome::present(const SoftphoneState& state) {
    // Acts only when a call starts or ends; further states during the same call keep the existing
    // view instead of rebuilding it.
    if (state.hasCall() && !m_inCall) {
        m_inCall = new MobileActiveCall(m_container, this);
        m_pages->addWidget(m_inCall);
        m_pages->setCurrentWidget(m_inCall);
    } else if (!state.hasCall() && m_inCall) {
        m_pages->removeWidget(m_inCall);
        delete m_inCall;
        m_pages->setCurrentWidget(m_home);
    }

    const SoftphoneStatus status = state.status();
    m_strip->setVisible(status != SoftphoneStatus::registered);
    // An error message takes precedence over the general status label.
    m_stripText->setText(state.errorMessage().value_or(status.label()));
    // Disabled while a connection attempt is under way, so that a press cannot start another on
    // top of it.
    m_reconnect->setEnabled(status != SoftphoneStatus::connecting && status != SoftphoneStatus::registering &&
                            status != SoftphoneStatus::requestingMic);
}

void MobilePhoneHome::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the button 20 pixels from the right and bottom edges: a page of 400 by 800 puts it at
    // 320, 720. Raising it keeps the list from covering it.
    m_dialPadButton->move(width() - kFabSize - kFabMargin, height() - kFabSize - kFabMargin);
    m_dialPadButton->raise();
}

QCoro::Task<> MobilePhoneHome::_openDialPad() {
    // Measured on the whole window, not on this page, because the sheet hangs on the window.
    const int windowHeight = window()->height();
    m_sheet = new MobileDialPadSheet(m_container, m_router, m_number, dialPadShare(windowHeight), this);
    // A local guarded pointer, since m_sheet may point to a newer sheet after the await, and this
    // one may have been deleted meanwhile, which the check below catches.
    QPointer<MobileDialPadSheet> sheet = m_sheet;
    // The sheet hangs on the window; it goes with the page it edits.
    connect(this, &QObject::destroyed, sheet, &QDialog::reject);
    co_await whileAlive(this, sheet->present());
    if (sheet) {
        sheet->deleteLater();
    }
}

}  // namespace zelmo
