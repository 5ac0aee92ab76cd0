#include "shared/widgets/typography.h"

#include "core/theme/style_role.h"
#include "core/theme/text_style.h"
#include "shared/widgets/app_colors.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace zelmo {

QFont Typography::headline() { return TextStyles::font(TextStyle::Headline); }
QFont Typography::title() { return TextStyles::font(TextStyle::Title); }
QFont Typography::body() { return TextStyles::font(TextStyle::Body); }
QFont Typography::strong() { return TextStyles::font(TextStyle::Strong); }
QFont Typography::caption() { return TextStyles::font(TextStyle::Caption); }
QFont Typography::overline() { return TextStyles::font(TextStyle::Overline); }
QFont Typography::figure() { return TextStyles::font(TextStyle::Figure); }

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
    StyleRoles::apply(widget, StyleRole::Muted);
}

}  // namespace zelmo
