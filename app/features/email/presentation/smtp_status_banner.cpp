/*
 * Sums up in one tinted box whether the stored settings can send mail. setSettings reduces the row
 * to a single State, and the colour, glyph, title and text all follow from that state. The box is
 * built anew for each row and swapped into the banner's own layout. title() and text() read the
 * labels back by object name, so they return what is really shown.
 */
#include "features/email/presentation/smtp_status_banner.h"

#include "core/theme/icon_size.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {


// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new state. The return after it serves only values outside the enum.
QStringView glyphOf(SmtpStatusBanner::State state) {
    switch (state) {
    case SmtpStatusBanner::State::disabled:
        return u"pause_circle_outline";
    case SmtpStatusBanner::State::ready:
        return u"check_circle";
    case SmtpStatusBanner::State::incomplete:
        return u"warning";
    case SmtpStatusBanner::State::noPassword:
        return u"key_off";
    }
    return u"key_off";
}

}  // namespace

// The order of the tests decides which problem is named. A row that is switched off and also lacks
// its password is reported as disabled. Incomplete is left for a row that is active and has its
// password but is still not usable.
SmtpStatusBanner::State SmtpStatusBanner::stateOf(const SmtpSettings& settings) {
    if (!settings.isActive) {
        return State::disabled;
    }
    if (!settings.passwordSet) {
        return State::noPassword;
    }
    return settings.isUsable() ? State::ready : State::incomplete;
}

QColor SmtpStatusBanner::colorOf(State state) {
    switch (state) {
    case State::disabled:
        return AppColors::inactive();
    case State::ready:
        return AppColors::success();
    case State::incomplete:
        return AppColors::warning();
    case State::noPassword:
        return AppColors::danger();
    }
    return AppColors::danger();
}

QString SmtpStatusBanner::titleOf(State state) {
    switch (state) {
    case State::disabled:
        return QStringLiteral("Sending is disabled");
    case State::ready:
        return QStringLiteral("Ready to send");
    case State::incomplete:
        return QStringLiteral("Incomplete");
    case State::noPassword:
        return QStringLiteral("No password secret");
    }
    return {};
}

// Only the ready text uses the settings, to name the sender address; the others are fixed.
QString SmtpStatusBanner::textOf(State state, const SmtpSettings& settings) {
    switch (state) {
    case State::disabled:
        return QStringLiteral("No confirmation emails will go out until this is switched back on.");
    case State::ready:
        return QStringLiteral("Confirmations will go out from ") + settings.fromEmail + QStringLiteral(".");
    case State::incomplete:
        return QStringLiteral("Fill in the host, username and From address to start sending.");
    case State::noPassword:
        return QStringLiteral("Set the SMTP_PASSWORD secret before anything can send.");
    }
    return {};
}

// setSettings puts its box into this layout. Until its first call there is no box, and title() and
// text() are empty although m_state already reads noPassword.
SmtpStatusBanner::SmtpStatusBanner(QWidget* parent) : QWidget(parent) {
    WidgetSlot::layoutOf(this);
}

void SmtpStatusBanner::setSettings(const SmtpSettings& settings) {
    m_state = stateOf(settings);
    const QColor color = colorOf(m_state);
    auto* box = new TintedBox({.color = color, .fillOpacity = 0.08, .outlineOpacity = 0.30, .radius = 8});
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    row->addWidget(new IconView(MaterialIcons::icon(glyphOf(m_state)), color, IconSize::large), 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* title = new PlainLabel(titleOf(m_state));
    // title() and text() find the labels by these object names, so a name must change in both
    // places together.
    title->setObjectName(QStringLiteral("bannerTitle"));
    QFont bold = Typography::strong();
    bold.setBold(true);
    title->setFont(bold);
    Typography::setTextColor(title, color);
    text->addWidget(title);
    auto* line = new PlainLabel(textOf(m_state, settings));
    line->setObjectName(QStringLiteral("bannerText"));
    line->setWordWrap(true);
    Typography::setMuted(line);
    text->addWidget(line);
    row->addLayout(text, 1);
    // The previous box is passed for removal, so m_box may point to the new one only after this
    // call.
    WidgetSlot::replace(this, m_box, box);
    m_box = box;
}

QString SmtpStatusBanner::title() const {
    // The search starts at m_box and not at the banner, so only labels of the current box can
    // match.
    const auto* label = m_box ? m_box->findChild<QLabel*>(QStringLiteral("bannerTitle")) : nullptr;
    return label ? label->text() : QString();
}

QString SmtpStatusBanner::text() const {
    const auto* label = m_box ? m_box->findChild<QLabel*>(QStringLiteral("bannerText")) : nullptr;
    return label ? label->text() : QString();
}

}  // namespace zelmo
