/*
 * Lays out a failed load as one row of icon, message and button, and passes each click on to the
 * callback given at construction.
 */
#include "features/dashboard/presentation/dashboard_load_error.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zelmo {

DashboardLoadError::DashboardLoadError(std::function<void()> onRetry, const QString& text, QWidget* parent)
    : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(MaterialIcons::icon(u"warning", AppColors::warning()).pixmap(22, 22));
    line->addWidget(icon);
    auto* message = new PlainLabel(text);
    message->setWordWrap(true);
    // Only the message stretches, so it takes the spare width and wraps.
    line->addWidget(message, 1);
    auto* retry = new QPushButton(QStringLiteral("Retry"));
    retry->setCursor(Qt::PointingHandCursor);
    // The connection owns the moved callback, which is called unchecked and so must not be empty.
    connect(retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] { onRetry(); });
    line->addWidget(retry);
}

}  // namespace zelmo
