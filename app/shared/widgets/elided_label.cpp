#include "shared/widgets/elided_label.h"

#include <QPainter>
#include <QTextLayout>

namespace zelmo {

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), m_maxLines(qMax(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (m_maxLines > 1) {
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
}

QFont ElidedLabel::fittedFont(int width) const {
    QFont fitted = font();
    const qreal size = fitted.pointSizeF();
    const qreal advance = QFontMetricsF(fitted).horizontalAdvance(text());
    if (m_maxLines == 1 && m_smallest < 1 && advance > width && advance > 0) {
        // Text does not shrink in exact proportion to its font (glyphs snap to whole pixels): a step
        // smaller while the scaled text still does not fit, down to the smallest size allowed.
        for (qreal scale = qMax(m_smallest, width / advance);; scale = qMax(m_smallest, scale - 0.02)) {
            fitted.setPointSizeF(size * scale);
            if (scale <= m_smallest || QFontMetrics(fitted).horizontalAdvance(text()) <= width) {
                break;
            }
        }
    }
    return fitted;
}

QStringList ElidedLabel::layoutLines(const QFont& font, int width, bool* elided) const {
    QStringList lines;
    const QString content = text();
    const QFontMetrics metrics(font);
    if (m_maxLines == 1) {
        lines << metrics.elidedText(content, Qt::ElideRight, width);
        *elided = lines.first() != content;
        return lines;
    }
    *elided = false;
    // A text layout runs on over a plain line feed: the text's own line breaks start new lines.
    const QString broken = QString(content).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(broken, font);
    // Lines break between words only: a word wider than the line is cut with an ellipsis rather than
    // split in two ("Registratio" over "n failed").
    QTextOption option;
    option.setWrapMode(m_breakLongWords ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int n = 0; n < m_maxLines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        const bool last = n == m_maxLines - 1;
        const bool more = line.textStart() + line.textLength() < content.size();
        if (line.naturalTextWidth() > width || (last && more)) {
            lines << metrics.elidedText(content.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            *elided = true;
            break;
        }
        lines << content.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    // One pixel more than the advance, which is rounded, so the text never elides at its own width.
    return {metrics.horizontalAdvance(text()) + 1 + m.left() + m.right(),
            metrics.lineSpacing() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return {metrics.horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(),
            metrics.lineSpacing() + m.top() + m.bottom()};
}

int ElidedLabel::heightForWidth(int width) const {
    bool elided = false;
    const QMargins m = contentsMargins();
    const auto count = qMax<qsizetype>(1, layoutLines(font(), width - m.left() - m.right(), &elided).size());
    return int(count) * QFontMetrics(font()).lineSpacing() + m.top() + m.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QFont shown = fittedFont(area.width());
    painter.setFont(shown);
    const QStringList lines = layoutLines(shown, area.width(), &m_elided);
    // A smaller font keeps the full size's line height, its text in the middle of it.
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    const int flags = (alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
    int y = area.top();
    for (const QString& line : lines) {
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight), flags, line);
        y += lineHeight;
    }
    // The tool tip follows what is cut, unless the label's owner gave it one of its own.
    if (toolTip().isEmpty() || toolTip() == text()) {
        setToolTip(m_elided ? text() : QString());
    }
}

}  // namespace zelmo
