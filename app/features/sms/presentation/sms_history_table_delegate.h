#pragma once

#include "shared/widgets/data_table_delegate.h"

#include <QHash>
#include <QStringList>

namespace zelmo {

// Paints the SMS history's table: the message column wraps its text on at most two lines, the last
// one cut with an ellipsis; every other column paints as the kit does. The wrapped lines are kept
// between paints, so a scroll frame does not lay them out again.
class SmsHistoryTableDelegate : public DataTableDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 2;

    SmsHistoryTableDelegate(const DataTableModel& model, int messageColumn, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The lines `text` shows in `width` pixels of `font`.
    static QStringList wrapped(const QString& text, const QFont& font, int width);

private:
    const QStringList& linesOf(const QString& text, const QFont& font, int width) const;

    const DataTableModel& m_rows;
    int m_messageColumn;
    mutable QHash<QString, QStringList> m_lines;
};

}  // namespace zelmo
