/*
 * Shows a role's description beside an info icon, with box, icon and text all in the role's
 * colour; the role is read only during construction, so another role needs a new widget.
 */
#include "features/users/presentation/widgets/role_explainer.h"

#include "features/users/presentation/widgets/role_style.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>

namespace zelmo {
namespace {

// A free function, since the base needs the tint before any member exists.
TintedBox::Tint tintOf(AppRole role) {
    return TintedBox::Tint{.color = RoleStyle::color(role), .fillOpacity = 0.07, .outlineOpacity = 0.30, .radius = 8};
}

}  // namespace

RoleExplainer::RoleExplainer(AppRole role, QWidget* parent)
    : TintedBox(tintOf(role), parent), m_icon(new QLabel), m_text(new PlainLabel(RoleStyle::description(role))) {
    const QColor color = RoleStyle::color(role);
    m_icon->setPixmap(MaterialIcons::icon(u"info", color).pixmap(16, 16));
    m_icon->setAlignment(Qt::AlignTop);
    QFont font = Typography::body();
    font.setPointSizeF(11.5);
    m_text->setFont(font);
    m_text->setWordWrap(true);
    Typography::setTextColor(m_text, color);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    // Top alignment keeps the icon beside the first line when the description wraps.
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
}

QString RoleExplainer::text() const {
    return m_text->text();
}

}  // namespace zelmo
