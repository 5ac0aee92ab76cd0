/*
 * Shows a template body as a message bubble with sample values filled in. setBody() renders the
 * placeholders and hands the result to the bubble, which asks its parent layout for a new height
 * and repaints. Measuring and painting both go through lay() with the same padding, so at a given
 * width the height reserved matches the lines drawn. The whole widget hides while the body is
 * blank.
 */
#include "features/sms/presentation/sms_templates_preview.h"

#include "features/email/domain/merge_fields.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zelmo {

// The bubble and its text: radius 12 at three corners and 3 at the lower right. The text is laid
// out as plain text, between words where possible and anywhere else, so a long link or a run
// without spaces wraps instead of widening the form.
class SmsTemplatesPreview::Bubble : public QWidget {
public:
    static constexpr int kPaddingX = 14;
    static constexpr int kPaddingY = 10;

    Bubble() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum); }

    void setText(const QString& text) {
        m_text = text;
        // New text may need another height, so the layout is told first; the repaint is requested
        // as well because the size may stay the same.
        updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    // Lays the text out in a temporary layout just to measure it. At width 200 the text gets 200 -
    // 28 = 172 pixels; lines adding up to 32.4 are rounded up to 33, and the padding makes it 53.
    int heightForWidth(int width) const override {
        QTextLayout layout;
        return qCeil(lay(layout, width - 2 * kPaddingX)) + 2 * kPaddingY;
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    QSize minimumSizeHint() const override { return {2 * kPaddingX + 20, fontMetrics().height() + 2 * kPaddingY}; }

protected:
    void paintEvent(QPaintEvent*) override {
        constexpr qreal kRound = 12;
        constexpr qreal kTail = 3;
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.moveTo(box.left() + kRound, box.top());
        path.lineTo(box.right() - kRound, box.top());
        // The corner point serves as the curve's control point, which rounds it off. The path runs
        // clockwise from the top left, and its lower right corner uses the smaller kTail.
        path.quadTo(box.topRight(), QPointF(box.right(), box.top() + kRound));
        path.lineTo(box.right(), box.bottom() - kTail);
        path.quadTo(box.bottomRight(), QPointF(box.right() - kTail, box.bottom()));
        path.lineTo(box.left() + kRound, box.bottom());
        path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - kRound));
        path.lineTo(box.left(), box.top() + kRound);
        path.quadTo(box.topLeft(), QPointF(box.left() + kRound, box.top()));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, AppColors::withOpacity(AppColors::brand(), 0.08));
        painter.setPen(palette().color(QPalette::WindowText));
        QTextLayout layout;
        lay(layout, width() - 2 * kPaddingX);
        layout.draw(&painter, QPointF(kPaddingX, kPaddingY));
    }

private:
    // Lays the text out in lines of `width`, breaking between words where it can; the height used.
    qreal lay(QTextLayout& layout, int width) const {
        QString text = m_text;
        // QTextLayout does not break lines at a newline character; it needs the Unicode line
        // separator for that.
        text.replace(u'\n', QChar::LineSeparator);
        layout.setText(text);
        layout.setFont(font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Subtracting the padding can go below zero: a widget 20 wide leaves -8, which becomes
            // 1 here.
            line.setLineWidth(qMax(1, width));
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        // The layout must be closed before paintEvent() can draw it.
        layout.endLayout();
        return height;
    }

    QString m_text;
};

SmsTemplatesPreview::SmsTemplatesPreview(QWidget* parent) : QWidget(parent), m_bubble(new Bubble) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    auto* caption = new PlainLabel(QStringLiteral("PREVIEW WITH SAMPLE DATA"));
    caption->setFont(Typography::overline());
    Typography::setMuted(caption);
    column->addWidget(caption);
    column->addWidget(m_bubble);
    // Stays hidden until setBody() receives something other than blanks.
    hide();
}

void SmsTemplatesPreview::setBody(const QString& body) {
    setVisible(!body.trimmed().isEmpty());
    const std::vector<MergeField>& fields = MergeFields::smsFields();
    // Rendered even when the body is blank and the widget hidden, so shownText() does not keep the
    // previous body's text.
    m_bubble->setText(MergeFields::render(body, MergeFields::samples(fields)));
}

QString SmsTemplatesPreview::shownText() const { return m_bubble->text(); }

}  // namespace zelmo
