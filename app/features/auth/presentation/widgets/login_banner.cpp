/*
 * Shows an optional message beside an icon; the presence of a message decides whether the banner
 * is visible. The colour is fixed at construction, while setMessage() can be called repeatedly.
 */
#include "features/auth/presentation/widgets/login_banner.h"

#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zelmo {

LoginBanner::LoginBanner(const QColor& color, QWidget* parent)
    : TintedBox({.color = color, .fillOpacity = 0.09, .outlineOpacity = 0.30, .radius = 8}, parent),
      m_text(new PlainLabel({}, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(new IconView(MaterialIcons::icon(u"info"), color, 18, this), 0, Qt::AlignTop);
    m_text->setWordWrap(true);
    m_text->setFont(Typography::strong());
    Typography::setTextColor(m_text, color);
    row->addWidget(m_text, 1);
    // An explicit hide keeps the banner hidden when its parent is shown, until setMessage() brings
    // it up.
    hide();
}

void LoginBanner::setMessage(const std::optional<QString>& message) {
    m_text->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

QString LoginBanner::message() const { return m_text->text(); }

}  // namespace zelmo
