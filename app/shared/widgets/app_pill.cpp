/*
 * Lays out a bold label with an optional leading icon in a tinted box whose size is fixed to its
 * content. The constructor sets what stays the same, the compact or normal measures and the font,
 * and leaves the rest to setLabel. Later changes take that same path, so first and later states
 * look alike.
 */
#include "shared/widgets/app_pill.h"

#include "shared/widgets/icon_view.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>

namespace zelmo {

AppPill::AppPill(const QString& label, const QColor& color, const QIcon& icon, bool compact, QWidget* parent)
    : TintedBox({.color = color, .fillOpacity = 0.12, .outlineOpacity = 0.35, .radius = -1}, parent),
      m_iconSize(compact ? 11 : 14), m_row(new QHBoxLayout(this)), m_text(new PlainLabel(QString(), this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_row->setContentsMargins(compact ? QMargins(7, 1, 7, 1) : QMargins(10, 3, 10, 3));
    m_row->setSpacing(compact ? 3 : 5);
    QFont font = compact ? Typography::overline() : Typography::caption();
    font.setWeight(QFont::Bold);
    m_text->setFont(font);
    m_row->addWidget(m_text, 0, Qt::AlignVCenter);
    setLabel(label, color, icon);
}

void AppPill::setLabel(const QString& label, const QColor& color, const QIcon& icon) {
    m_label = label;
    m_text->setText(label);
    Typography::setTextColor(m_text, color);
    setColor(color);
    // The icon view is made with the first icon that is not null and put at index 0, before the
    // text.
    if (!icon.isNull() && !m_icon) {
        m_icon = new IconView(icon, color, m_iconSize, this);
        m_row->insertWidget(0, m_icon, 0, Qt::AlignVCenter);
    }
    if (m_icon) {
        m_icon->setIcon(icon, color);
        // A null icon hides the view, which then takes no room in the row and can be shown again
        // later.
        m_icon->setVisible(!icon.isNull());
    }
}

}  // namespace zelmo
