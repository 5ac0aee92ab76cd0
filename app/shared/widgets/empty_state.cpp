/*
 * Builds a column of icon, title, message and optional button, and centres it in a scroll area.
 * The constructor does all the building, while sizeHint() and eventFilter() keep the surrounding
 * layout informed: a layout change inside leads to updateGeometry(), after which the parent's
 * layout asks for the hint again and the content is measured afresh. error() is a ready-made
 * variant for failed loads.
 */
#include "shared/widgets/empty_state.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

EmptyState::EmptyState(const QIcon& icon, const QString& title, const QString& message,
                       const std::optional<QString>& actionLabel, std::function<void()> onAction, bool isError,
                       QWidget* parent)
    : QWidget(parent) {
    const QColor accent = isError ? AppColors::danger() : palette().color(QPalette::Highlight);

    auto* content = new QWidget;
    // Kept because sizeHint() measures this widget's layout rather than the scroll area around it.
    m_content = content;
    content->setMaximumWidth(kMaxWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);

    auto* circle = new TintedBox({.color = accent, .fillOpacity = 0.08, .outlineOpacity = 0, .radius = -1}, content);
    circle->setFixedSize(72, 72);
    auto* circleLayout = new QVBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    circleLayout->addWidget(new IconView(icon, accent, 32, circle), 0, Qt::AlignCenter);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    auto* titleLabel = new PlainLabel(title, content);
    titleLabel->setFont(Typography::title());
    titleLabel->setAlignment(Qt::AlignHCenter);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);

    auto* messageLabel = new PlainLabel(message, content);
    Typography::setMuted(messageLabel);
    messageLabel->setAlignment(Qt::AlignHCenter);
    messageLabel->setWordWrap(true);
    column->addWidget(messageLabel);

    // The button needs both a label and a callback; a label with an empty callback shows no
    // button.
    if (actionLabel && onAction) {
        column->addSpacing(8);
        const auto glyph = isError ? u"refresh" : u"add";
        auto* button = new QPushButton(MaterialIcons::icon(glyph, palette().color(QPalette::HighlightedText)), *actionLabel, content);
        button->setIconSize(QSize(18, 18));
        // The callback is moved into the connection, so onAction must not be used after this line.
        connect(button, &QPushButton::clicked, this, [onAction = std::move(onAction)] { onAction(); });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }

    // Centred both ways; scrolls when the space is too short for it.
    auto* centred = new QWidget;
    // The content sits in a scroll area, which keeps changes of its size from reaching this widget's
    // parents; they are passed on here.
    centred->installEventFilter(this);
    auto* centring = new QVBoxLayout(centred);
    // As wide as it may be (so short texts do not wrap early), and centred across.
    auto* across = new QHBoxLayout;
    across->addStretch(1);
    // The stretch of 420 against 1 on each side gives the content nearly all the room: of 300
    // pixels each side's share is under one. Past its maximum width the surplus goes to the two
    // sides evenly.
    across->addWidget(content, kMaxWidth);
    across->addStretch(1);
    centring->addStretch(1);
    centring->addLayout(across);
    centring->addStretch(1);
    auto* scroll = new QuietScrollArea(centred, Qt::Vertical, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

}

QSize EmptyState::sizeHint() const {
    constexpr int kNarrowCard = 300;
    // Measured with the style sheet applied (button heights come from it), even before the first show.
    m_content->ensurePolished();
    // Wrapped labels grow taller as they get narrower, so a height taken at 300 pixels leaves room
    // to spare at the preferred width of 420.
    return {kMaxWidth, m_content->layout()->totalHeightForWidth(kNarrowCard)};
}

// The event is only observed and then passed on, so the watched widget's own layout still handles
// the request.
bool EmptyState::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && watched != this) {
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

// The true flag selects the danger colour and the refresh glyph. An empty onRetry leaves the
// button out, although a label is given.
EmptyState* EmptyState::error(const QString& message, std::function<void()> onRetry, QWidget* parent) {
    return new EmptyState(MaterialIcons::icon(u"cloud_off"), QStringLiteral("Something went wrong"), message,
                          QStringLiteral("Try again"), std::move(onRetry), true, parent);
}

}  // namespace zelmo
