#pragma once

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QString>

class QPainter;

namespace zelmo {

// Paints the look of AppPill where a widget per pill would be too many (table cells): the label in
// its colour, bold, on the colour at 12%, outlined at 35%, fully rounded.
class PillPainter {
public:
    PillPainter(QString label, QColor color, QIcon icon = {}, bool compact = false);

    QSize size() const;
    // Paints the pill inside `area` at `alignment`, cutting the label when the area is narrower.
    void paint(QPainter& painter, const QRect& area, Qt::Alignment alignment) const;

private:
    QString m_label;
    QColor m_color;
    QIcon m_icon;
    bool m_compact;
};

}  // namespace zelmo
