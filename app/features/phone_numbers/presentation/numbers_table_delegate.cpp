/*
 * Draws the cells of the numbers table. paint chooses by column index: the number column and the
 * features column have painters here, and every other column goes to the base delegate. Both
 * painters here take their text from the model given to the constructor and lay it out inside
 * contentRect, after paint has drawn the background. Formatted numbers are cached by their stored
 * form, which painting fills through shownNumber.
 */
#include "features/phone_numbers/presentation/numbers_table_delegate.h"

#include "core/utils/phone/phone.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/pill_painter.h"
#include "shared/widgets/typography.h"

#include <QPainter>

namespace zelmo {

// The model is held by reference, so it must outlive this delegate.
NumbersTableDelegate::NumbersTableDelegate(const DataTableModel& model, int numberColumn, int featuresColumn, QObject* parent)
    : DataTableDelegate(model, parent), m_rows(model), m_numberColumn(numberColumn), m_featuresColumn(featuresColumn) {}

QString NumbersTableDelegate::shownNumber(const QString& e164) const {
    auto found = m_formatted.constFind(e164);
    if (found == m_formatted.constEnd()) {
        // Painting is const, so the cache is mutable. insert returns the new entry, which saves a
        // second lookup.
        found = m_formatted.insert(e164, Phone::format(e164));
    }
    return *found;
}

void NumbersTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.column() == m_numberColumn) {
        paintBackground(*painter, option);
        paintNumber(*painter, option, index);
    } else if (index.column() == m_featuresColumn) {
        paintBackground(*painter, option);
        paintFeatures(*painter, option, index);
    } else {
        DataTableDelegate::paint(painter, option, index);
    }
}

void NumbersTableDelegate::paintNumber(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString& stored = m_rows.cell(index).text;
    const QRect area = contentRect(option.rect, index);
    QFont strong = option.font;
    strong.setWeight(QFont::DemiBold);
    const QFontMetrics strongMetrics(strong);
    const QFont small = Typography::caption();
    const QFontMetrics smallMetrics(small);
    const int height = strongMetrics.height() + 2 + smallMetrics.height();
    // Centres both lines as one block. With line heights 18 and 14 the block is 34 high, so around
    // y 50 the first line starts at 50 - 17 + 1 = 34.
    const QRect first(area.left(), area.center().y() - height / 2 + 1, area.width(), strongMetrics.height());
    painter.setFont(strong);
    painter.setPen(option.palette.color(QPalette::Text));
    painter.drawText(first, Qt::AlignLeft | Qt::AlignVCenter,
                     strongMetrics.elidedText(shownNumber(stored), Qt::ElideRight, area.width()));
    // QRect::bottom() is the last row inside the rectangle (34 + 18 - 1 = 51), so adding 3 leaves
    // the 2 pixel gap counted in the height.
    const QRect second(area.left(), first.bottom() + 3, area.width(), smallMetrics.height());
    painter.setFont(small);
    painter.setPen(option.palette.color(QPalette::PlaceholderText));
    painter.drawText(second, Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(stored, Qt::ElideRight, area.width()));
}

void NumbersTableDelegate::paintFeatures(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DataCell& cell = m_rows.cell(index);
    QRect area = contentRect(option.rect, index);
    for (const QString& label : cell.text.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        if (area.width() <= 0) {
            break;
        }
        const PillPainter pill(label, cell.color, {}, true);
        pill.paint(painter, area, Qt::AlignLeft | Qt::AlignVCenter);
        // Only the left edge moves, so the width left shrinks: a pill 40 wide in an area of 100
        // leaves 56 for the next.
        area.setLeft(area.left() + pill.size().width() + kPillGap);
    }
}

}  // namespace zelmo
