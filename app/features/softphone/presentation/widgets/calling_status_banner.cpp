/*
 * Shows a softphone error as a tinted, rounded strip with a message and a retry button. present()
 * derives visibility, icon, text and colour from the state, and the colour it stores is what
 * paintEvent() later uses for the frame and fill. The retry callback is called without a check, so
 * it must be set.
 */
#include "features/softphone/presentation/widgets/calling_status_banner.h"

#include "core/theme/style_role.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace zelmo {

CallingStatusBanner::CallingStatusBanner(std::function<void()> retry, QWidget* parent)
    : QWidget(parent), m_color(AppColors::warning()) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 10, 8);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    m_message = new PlainLabel(QString(), this);
    m_message->setWordWrap(true);
    m_retry = new QPushButton(QStringLiteral("Retry"), this);
    StyleRoles::apply(m_retry, StyleRole::Outlined);
    connect(m_retry, &QPushButton::clicked, this, [retry = std::move(retry)] { retry(); });
    row->addWidget(m_icon);
    row->addWidget(m_message, 1);
    row->addWidget(m_retry);
}

void CallingStatusBanner::present(const SoftphoneState& state) {
    setVisible(state.errorMessage().has_value());
    const SoftphoneStatus status = state.status();
    // Severity picks only the colour; whether the banner shows depends on the error message alone,
    // so a failed status without a message stays hidden.
    const bool severe = status == SoftphoneStatus::micDenied || status == SoftphoneStatus::failed;
    m_color = severe ? AppColors::danger() : AppColors::warning();
    const QIcon icon = status == SoftphoneStatus::micDenied ? MaterialIcons::icon(u"mic_off", m_color)
                                                            : MaterialIcons::icon(u"warning", m_color);
    m_icon->setPixmap(icon.pixmap(20, 20));
    m_message->setText(state.errorMessage().value_or(QString()));
    Typography::setTextColor(m_message, m_color);
    // The frame and fill are painted from m_color by this widget, so it needs its own repaint
    // after the colour changes.
    update();
}

void CallingStatusBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::withOpacity(m_color, 0.35), 1));
    painter.setBrush(AppColors::withOpacity(m_color, 0.1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace zelmo
