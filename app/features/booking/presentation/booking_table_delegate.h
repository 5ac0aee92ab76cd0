#pragma once

#include "shared/widgets/data_table_delegate.h"

#include <QHash>

namespace zelmo {

class DataTableModel;
struct DataCell;

// Paints the booking table. Its own columns read their cells as follows:
// - the tick box: ticked when the cell's text is kTicked; a press toggles it (reported, not done);
// - the reference: a bar in the cell's colour, the text bold and the secondary line below;
// - the client: the text semi-bold followed by a pill (the first marker's tooltip, in the cell's
//   colour) when there is one, and the secondary line below;
// - the number: the secondary text (the number's note) muted before the formatted number;
// - the delivery: "--" in grey, or the markers in pairs (a channel's mark, then its state's mark),
//   each pair with its own tooltip.
// The schedule and the other columns paint as the kit does. Cut texts are kept between paints, so a
// scroll frame does not measure them again.
class BookingTableDelegate : public DataTableDelegate {
    Q_OBJECT
public:
    struct Columns {
        int tick = -1;  // -1: no such column
        int reference = -1;
        int client = -1;
        int number = -1;
        int delivery = -1;
    };
    static inline const QString kTicked = QStringLiteral("ticked");
    static constexpr int kTickBox = 18;
    static constexpr int kMark = 16;
    static constexpr int kPairGap = 10;

    BookingTableDelegate(const DataTableModel& model, Columns columns, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where a number cell's parts go in `area`: the number first and whole (cut only when the cell cannot
    // hold it), then its note in what is left, when anything is.
    static std::pair<QRect, QRect> numberLayout(const QRect& area, int numberWidth, int noteWidth);

    // Where the tick box of a cell occupying `cell` sits, and delivery pair `pair`.
    QRect tickRect(const QRect& cell) const;
    QRect pairRect(const QRect& cell, const QModelIndex& index, int pair) const;

signals:
    void tickToggled(const QModelIndex& index);

private:
    void paintTick(QPainter& painter, const QStyleOptionViewItem& option, const DataCell& cell) const;
    void paintReference(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area, const DataCell& cell) const;
    void paintClient(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area, const DataCell& cell) const;
    void paintNumber(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area, const DataCell& cell) const;
    void paintDelivery(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The first line's and the second line's rectangles of a two-line cell in `area`.
    std::pair<QRect, QRect> lines(const QRect& area) const;
    QString elided(const QString& text, const QFont& font, int width) const;

    const DataTableModel& m_rows;
    Columns m_columns;
    mutable QHash<QString, QString> m_elided;
};

}  // namespace zelmo
