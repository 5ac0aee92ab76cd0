/*
 * Shows how many bookings are selected and offers buttons that ask for a move or for clearing the
 * selection, both passed on as signals. The move buttons are created once, and showSelection only
 * hides or shows them. Every change that can alter how the buttons wrap, be it the selection, the
 * width or the compact mode, ends in fitHeight, which fixes the bar's height to what its layout
 * needs.
 */
#include "features/booking/presentation/booking_pipeline_bulk_bar.h"

#include "core/theme/style_role.h"
#include "core/theme/theme_colors.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/link_button.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/wrap_layout.h"

#include <QGridLayout>
#include <QPushButton>

namespace zelmo {

BookingPipelineBulkBar::BookingPipelineBulkBar(QWidget* parent)
    : QWidget(parent), m_count(new PlainLabel), m_buttons(new QWidget), m_clear(new LinkButton(QStringLiteral("Clear"))) {
    // A QWidget subclass paints a style sheet background only with this attribute. The selector by
    // object name keeps the border off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("bookingBulkBar"));
    setStyleSheet(QStringLiteral("#bookingBulkBar { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(ThemeColors::css(AppColors::withOpacity(AppColors::brand(), 0.08)),
                           ThemeColors::css(AppColors::withOpacity(AppColors::brand(), 0.35))));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_count->setFont(Typography::strong());
    // The buttons wrap to any width: the row they happen to form is no minimum.
    m_buttons->setMinimumWidth(1);
    auto* wrap = new WrapLayout(8, m_buttons);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const auto value : kTargets) {
        const BookingStatus target(value);
        auto* button =
            new QPushButton(MaterialIcons::icon(target.icon(), target.color()), QStringLiteral("Move to ") + target.label());
        StyleRoles::apply(button, StyleRole::Outlined);
        connect(button, &QPushButton::clicked, this, [this, target] { emit moveRequested(target); });
        wrap->addWidget(button);
        m_moves.emplace_back(target, button);
    }
    connect(m_clear, &QPushButton::clicked, this, &BookingPipelineBulkBar::clearRequested);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    // Called directly, since setCompact(false) would return early on the initial mode. The grid
    // must be installed by now, as arrange() fetches it through layout(), and adding the widgets
    // to it gives them their parent.
    arrange();
}

void BookingPipelineBulkBar::showSelection(int count, BookingStatus tab) {
    m_count->setText(QString::number(count) + QStringLiteral(" selected"));
    // On the calling tab five of the six buttons remain; a tab that is not among the targets
    // leaves all six.
    for (const auto& [target, button] : m_moves) {
        button->setVisible(target != tab);
    }
    fitHeight();
}

void BookingPipelineBulkBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeight();
}

void BookingPipelineBulkBar::fitHeight() {
    // As tall as the buttons need at the width the bar has: they wrap on narrow windows.
    const int height = layout()->heightForWidth(width());
    // A layout without a height for the width gives -1, which is ignored. Setting the height
    // causes another resize event and so another call, which ends here because the height already
    // matches.
    if (height > 0 && height != this->height()) {
        setFixedHeight(height);
    }
}

QString BookingPipelineBulkBar::countText() const { return m_count->text(); }

std::vector<QPushButton*> BookingPipelineBulkBar::moveButtons() const {
    std::vector<QPushButton*> shown;
    for (const auto& [target, button] : m_moves) {
        // isHidden() reports what showSelection chose, even while the bar itself is not on screen.
        if (!button->isHidden()) {
            shown.push_back(button);
        }
    }
    return shown;
}

void BookingPipelineBulkBar::setCompact(bool compact) {
    if (compact == m_compact) {
        return;
    }
    m_compact = compact;
    arrange();
}

void BookingPipelineBulkBar::arrange() {
    auto* grid = static_cast<QGridLayout*>(layout());
    // The widgets leave their old cells before they are placed again; they stay children of the
    // bar.
    grid->removeWidget(m_count);
    grid->removeWidget(m_buttons);
    grid->removeWidget(m_clear);
    if (m_compact) {
        grid->addWidget(m_count, 0, 0, Qt::AlignVCenter);
        grid->addWidget(m_clear, 0, 2, Qt::AlignRight);
        grid->addWidget(m_buttons, 1, 0, 1, 3);
    } else {
        grid->addWidget(m_count, 0, 0, Qt::AlignVCenter);
        grid->addWidget(m_buttons, 0, 1);
        grid->addWidget(m_clear, 0, 2, Qt::AlignVCenter);
    }
    // The middle column takes the spare width: for the buttons in the wide form, and as a gap that
    // pushes "Clear" to the right in the compact one.
    for (int column = 0; column < 3; ++column) {
        grid->setColumnStretch(column, column == 1 ? 1 : 0);
    }
    fitHeight();
}

}  // namespace zelmo
