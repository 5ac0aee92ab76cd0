#include "shared/widgets/typography.h"

#include "shared/widgets/app_colors.h"

#include <QApplication>
#include <QEvent>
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

namespace {

void paintText(QWidget* widget, const QColor& color) {
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

// A label's coloured text, kept readable when the theme changes under it. A widget with a style
// sheet of its own hears nothing of the application's palette changes; it is polished again when
// the theme's style sheet is applied, and takes the shade for the new theme then.
class TextTone final : public QObject {
public:
    TextTone(QWidget* widget, const QColor& ink) : QObject(widget), m_widget(widget), m_ink(ink) {
        setObjectName(QStringLiteral("textTone"));
        widget->installEventFilter(this);
    }

    void setInk(const QColor& ink) { m_ink = ink; }
    void apply() {
        const QColor shade = AppColors::asText(m_ink);
        // Applying a style sheet polishes the widget again: only a new shade is applied.
        if (shade != m_shown) {
            m_shown = shade;
            paintText(m_widget, shade);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once the polish that sent it is over: a style sheet set in the middle of it would change what
        // Qt is still working with.
        if (watched == m_widget && event->type() == QEvent::StyleChange && !m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_pending = false;
                    apply();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* m_widget;
    QColor m_ink;
    QColor m_shown;
    bool m_pending = false;
};

TextTone* toneOf(const QWidget* widget) {
    return widget->findChild<TextTone*>(QStringLiteral("textTone"), Qt::FindDirectChildrenOnly);
}

}  // namespace

void Typography::setTextColor(QWidget* widget, const QColor& color) {
    TextTone* tone = toneOf(widget);
    if (tone) {
        tone->setInk(color);
    } else {
        tone = new TextTone(widget, color);
    }
    tone->apply();
}

void Typography::setTextColorOnFill(QWidget* widget, const QColor& color) {
    delete toneOf(widget);
    paintText(widget, color);
}

void Typography::setMuted(QWidget* widget) {
    widget->setProperty("role", QStringLiteral("muted"));
}

}  // namespace zelmo
