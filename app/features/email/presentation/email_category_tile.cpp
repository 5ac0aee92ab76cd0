/*
 * Shows one category of the list and derives the line under its name from the template. stateOf
 * sorts the template into one of four states, and glyph, text and colour are then looked up from
 * that state. All this happens once, in the constructor, so a changed template or selection needs
 * a new tile. A click only emits pressed; the tile does not change its own selection.
 */
#include "features/email/presentation/email_category_tile.h"

#include "features/email/presentation/widgets/email_font.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/color_dot.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kDot = 8;
constexpr int kStateIcon = 12;
constexpr qreal kNamePixels = 13.5;
constexpr qreal kStatePixels = 11;

// With no default branch, a compiler can warn when a new state is left out. The return after the
// switch serves values outside the enum.
QStringView glyphOf(EmailCategoryTile::TemplateState state) {
    switch (state) {
    case EmailCategoryTile::TemplateState::none:
        return u"radio_button_unchecked";
    case EmailCategoryTile::TemplateState::incomplete:
        return u"error_outline";
    case EmailCategoryTile::TemplateState::ready:
        return u"check_circle";
    case EmailCategoryTile::TemplateState::inactive:
        return u"pause_circle_outline";
    }
    return u"radio_button_unchecked";
}

}  // namespace

// The order of the tests decides: a blank template that is also switched off counts as incomplete,
// not inactive. The active flag matters only once there is content.
EmailCategoryTile::TemplateState EmailCategoryTile::stateOf(const std::optional<EmailTemplate>& emailTemplate) {
    if (!emailTemplate) {
        return TemplateState::none;
    }
    if (emailTemplate->isBlank()) {
        return TemplateState::incomplete;
    }
    return emailTemplate->isActive ? TemplateState::ready : TemplateState::inactive;
}

// The constructor keeps this text in m_stateText, so a change here reaches both the label and
// shownState.
QString EmailCategoryTile::stateText(TemplateState state) {
    switch (state) {
    case TemplateState::none:
        return QStringLiteral("No template");
    case TemplateState::incomplete:
        return QStringLiteral("Incomplete");
    case TemplateState::ready:
        return QStringLiteral("Ready");
    case TemplateState::inactive:
        return QStringLiteral("Inactive");
    }
    return {};
}

// A category without a template and one with an inactive template share the neutral colour; only
// glyph and text tell them apart.
QColor EmailCategoryTile::stateColor(TemplateState state) {
    switch (state) {
    case TemplateState::incomplete:
        return AppColors::warning();
    case TemplateState::ready:
        return AppColors::success();
    case TemplateState::none:
    case TemplateState::inactive:
        break;
    }
    return AppColors::inactive();
}

// Category and template are read only during construction. The tile keeps the category's id and
// the state text, so neither object has to outlive the call.
EmailCategoryTile::EmailCategoryTile(const BookingCategory& category, const std::optional<EmailTemplate>& emailTemplate,
                                     bool selected, QWidget* parent)
    : QWidget(parent), m_categoryId(category.id), m_selected(selected) {
    const TemplateState state = stateOf(emailTemplate);
    m_stateText = stateText(state);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(category.name);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(new IconView(ColorDot::icon(category.color, kDot), category.color, kDot), 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* name = new ElidedLabel(category.name);
    QFont nameFont = EmailFont::sized(Typography::body(), kNamePixels);
    // Selection shows in two places: the bold name here and the tinted background in paintEvent.
    nameFont.setWeight(selected ? QFont::Bold : QFont::Medium);
    name->setFont(nameFont);
    text->addWidget(name);

    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(4);
    const QColor color = stateColor(state);
    stateRow->addWidget(new IconView(MaterialIcons::icon(glyphOf(state)), color, kStateIcon));
    auto* stateLabel = new PlainLabel(m_stateText);
    stateLabel->setFont(EmailFont::sized(Typography::body(), kStatePixels));
    Typography::setTextColor(stateLabel, color);
    stateRow->addWidget(stateLabel);
    // The clip and the number appear from one file on; a template with three files shows the clip
    // and "3".
    if (emailTemplate && !emailTemplate->attachments.empty()) {
        stateRow->addSpacing(8);
        stateRow->addWidget(new IconView(MaterialIcons::icon(u"attach_file"), AppColors::muted(), kStateIcon));
        auto* count = new PlainLabel(QString::number(emailTemplate->attachments.size()));
        count->setFont(EmailFont::sized(Typography::body(), kStatePixels));
        Typography::setTextColor(count, AppColors::muted());
        stateRow->addWidget(count);
    }
    // The stretch takes the spare width, which keeps icon, text and count together on the left.
    stateRow->addStretch(1);
    text->addLayout(stateRow);
    row->addLayout(text, 1);
}

void EmailCategoryTile::mouseReleaseEvent(QMouseEvent* event) {
    // Reacts on release and only inside the tile, so pressing and then dragging off does not
    // select. The base handler still runs after the signal, so a listener must not delete the tile
    // directly; deleteLater is the way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit pressed();
    }
    QWidget::mouseReleaseEvent(event);
}

// The tint lies beneath the child widgets, which paint after their parent. An unselected tile
// draws nothing and lets the background through.
void EmailCategoryTile::paintEvent(QPaintEvent*) {
    if (m_selected) {
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::withOpacity(AppColors::brand(), 0.08));
    }
}

}  // namespace zelmo
