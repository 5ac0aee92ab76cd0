/*
 * Paints the message column as a few wrapped lines and leaves the other columns to the base
 * delegate. paint() gets its lines from linesOf(), which wraps a text once per font and width and
 * keeps the result, so a repaint need not lay the text out again.
 */
#include "features/sms/presentation/sms_history_table_delegate.h"

#include "shared/widgets/data_table_model.h"

#include <QPainter>
#include <QTextLayout>

namespace zelmo {
namespace {

constexpr int kCacheLimit = 20000;

}  // namespace

SmsHistoryTableDelegate::SmsHistoryTableDelegate(const DataTableModel& model, int messageColumn, QObject* parent)
    : DataTableDelegate(model, parent), m_rows(model), m_messageColumn(messageColumn) {}

QStringList SmsHistoryTableDelegate::wrapped(const QString& text, const QFont& font, int width) {
    // Line breaks in a message read as spaces here: the cell is a glimpse, the detail shows it all.
    QString flat = text;
    for (QChar& c : flat) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = u' ';
        }
    }
    flat = flat.trimmed();
    QStringList lines;
    if (flat.isEmpty() || width <= 0) {
        return lines;
    }
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read, since it decides where the line
        // breaks.
        line.setLineWidth(width);
        if (lines.size() == kMaxLines - 1) {
            // The last line takes the rest, cut to fit.
            lines.append(QFontMetrics(font).elidedText(flat.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

const QStringList& SmsHistoryTableDelegate::linesOf(const QString& text, const QFont& font, int width) const {
    QString key = font.key();
    // The separators keep the parts apart: without them width 30 with text "0a" and width 300 with
    // text "a" would give one key.
    key += QChar(u'\x1f') + QString::number(width) + QChar(u'\x1f') + text;
    auto found = m_lines.constFind(key);
    if (found == m_lines.constEnd()) {
        // The whole cache goes at once, before the insert, so the entry returned below survives.
        // The reference holds only until a later call changes the hash.
        if (m_lines.size() > kCacheLimit) {
            m_lines.clear();
        }
        found = m_lines.insert(key, wrapped(text, font, width));
    }
    return *found;
}

void SmsHistoryTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.column() != m_messageColumn) {
        DataTableDelegate::paint(painter, option, index);
        return;
    }
    paintBackground(*painter, option);
    const QRect area = contentRect(option.rect, index);
    const QStringList& lines = linesOf(m_rows.cell(index).text, option.font, area.width());
    const int lineHeight = option.fontMetrics.height();
    // Centres the block: in an area from 0 with height 56 the centre is 27, so two lines of 16
    // start at 27 - 16 + 1 = 12 and leave 12 below them.
    int top = area.center().y() - int(lines.size()) * lineHeight / 2 + 1;
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    for (const QString& line : lines) {
        painter->drawText(QRect(area.left(), top, area.width(), lineHeight), int(Qt::AlignLeft | Qt::AlignVCenter), line);
        top += lineHeight;
    }
}

}  // namespace zelmo
