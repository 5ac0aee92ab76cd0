#include "shared/widgets/app_pill.h"

#include "shared/widgets/icon_view.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>

namespace zelmo {

AppPill::AppPill(const QString& label, const QColor& color, const QIcon& icon, bool compact, QWidget* parent)
    : TintedBox({.color = color, .fillOpacity = 0.12, .outlineOpacity = 0.35, .radius = -1}, parent), m_label(label) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(compact ? QMargins(7, 1, 7, 1) : QMargins(10, 3, 10, 3));
    row->setSpacing(compact ? 3 : 5);
    if (!icon.isNull()) {
        row->addWidget(new IconView(icon, color, compact ? 11 : 14, this), 0, Qt::AlignVCenter);
    }
    auto* text = new PlainLabel(label, this);
    QFont font = compact ? Typography::overline() : Typography::caption();
    font.setWeight(QFont::Bold);
    text->setFont(font);
    Typography::setTextColor(text, color);
    row->addWidget(text, 0, Qt::AlignVCenter);
}

}  // namespace zelmo
