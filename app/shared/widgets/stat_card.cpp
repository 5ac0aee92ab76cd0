#include "shared/widgets/stat_card.h"

#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace zelmo {

StatCard::StatCard(const QString& label, const QString& value, const QIcon& icon, const QColor& color,
                   const std::optional<QString>& caption, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), m_onTap(std::move(onTap)) {
    setProperty("role", QStringLiteral("card"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);

    auto* tile = new TintedBox({.color = color, .fillOpacity = 0.12, .outlineOpacity = 0, .radius = 10}, this);
    tile->setFixedSize(40, 40);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new IconView(icon, color, 20, tile), 0, Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* labelText = new ElidedLabel(label.toUpper(), 1, this);
    labelText->setFont(Typography::overline());
    Typography::setMuted(labelText);
    auto* valueText = new ElidedLabel(value, 2, this);
    valueText->setFont(Typography::figure());
    text->addWidget(labelText);
    text->addWidget(valueText);
    if (caption) {
        auto* captionText = new ElidedLabel(*caption, 1, this);
        captionText->setFont(Typography::caption());
        Typography::setMuted(captionText);
        text->addWidget(captionText);
    }
    // A card made taller by its neighbours in a row keeps its texts together at the top.
    text->addStretch();
    row->addLayout(text, 1);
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
