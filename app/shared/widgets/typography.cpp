#include "shared/widgets/typography.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace zelmo {
namespace {

QFont scaled(qreal factor, int weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

QFont Typography::headline() { return scaled(1.7, QFont::Bold); }
QFont Typography::title() { return scaled(1.1, QFont::Bold); }
QFont Typography::body() { return scaled(1.0, QFont::Normal); }
QFont Typography::strong() { return scaled(1.0, QFont::DemiBold); }
QFont Typography::caption() { return scaled(0.88, QFont::Normal); }
QFont Typography::figure() { return scaled(1.6, QFont::Bold); }

QFont Typography::overline() {
    QFont font = scaled(0.8, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

void Typography::setTextColor(QWidget* widget, const QColor& color) {
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

void Typography::setMuted(QWidget* widget) {
    widget->setProperty("role", QStringLiteral("muted"));
}

}  // namespace zelmo
