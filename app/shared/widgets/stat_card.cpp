#include "shared/widgets/stat_card.h"

#include "core/theme/spacing.h"
#include "core/theme/style_role.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zelmo {

StatCard::StatCard(const QString& label, const QString& value, const QIcon& icon, const QColor& color,
                   const std::optional<QString>& caption, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), m_onTap(std::move(onTap)),
      m_tile(new TintedBox({.color = color, .fillOpacity = 0.12, .outlineOpacity = 0, .radius = 10}, this)),
      m_icon(new IconView(icon, color, 20, m_tile)) {
    StyleRoles::apply(this, StyleRole::Card);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(Spacing::medium);

    m_tile->setFixedSize(40, 40);
    auto* tileLayout = new QVBoxLayout(m_tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(m_icon, 0, Qt::AlignCenter);
    row->addWidget(m_tile, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(Spacing::xxs);
    auto* labelText = new ElidedLabel(label.toUpper(), 1, this);
    labelText->setFont(Typography::overline());
    Typography::setMuted(labelText);
    // One line each, so that cards side by side keep one height: a long figure (a phone number, a
    // status) is drawn smaller before it is cut, and a cut label or caption shows whole in its tool tip.
    m_value = new ElidedLabel(QString(), 1, this);
    m_value->shrinkToFit(0.6);
    m_caption = new ElidedLabel(QString(), 1, this);
    m_value->setFont(Typography::figure());
    m_caption->setFont(Typography::caption());
    Typography::setMuted(m_caption);
    text->addWidget(labelText);
    text->addWidget(m_value);
    text->addWidget(m_caption);
    // A card made taller by its neighbours in a row keeps its texts together at the top.
    text->addStretch();
    row->addLayout(text, 1);
    setValue(value, caption);
}

void StatCard::setValue(const QString& value, const std::optional<QString>& caption) {
    m_value->setText(value);
    m_caption->setText(caption.value_or(QString()));
    m_caption->setVisible(caption.has_value());
}

void StatCard::setAccent(const QIcon& icon, const QColor& color) {
    m_tile->setColor(color);
    m_icon->setIcon(icon, color);
}

void StatCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // A narrow card gives the icon's room to its texts.
    m_tile->setVisible(event->size().width() >= kIconWidth);
}

void StatCard::mousePressEvent(QMouseEvent* event) {
    if (m_onTap && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void StatCard::mouseReleaseEvent(QMouseEvent* event) {
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_onTap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

}  // namespace zelmo
