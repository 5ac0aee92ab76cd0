#pragma once

#include <QHash>
#include <QStyledItemDelegate>

namespace zelmo {

class ZelmoGridModel;

// Paints every cell of the sheet, so a day of any length costs no widgets: the row colour or the
// selection tint, cell highlights, grid lines, spacer bands, the lead column's tick box and open
// button, phone numbers as compact chips and the rest as one elided line ("--" in grey when blank).
// Elided texts are kept per text and width, so scrolling does not measure them again. Presses are
// reported by cell, not handled here.
class ZelmoGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTickWidth = 40;
    static constexpr int kOpenButton = 32;
    static constexpr int kPaddingX = 8;

    explicit ZelmoGridDelegate(const ZelmoGridModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // The tooltips of the painted buttons: "Open row" and "Remove spacer".
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The tooltip at `at` within a cell of the lead column occupying `cell`; empty elsewhere.
    QString toolTipAt(int row, const QRect& cell, const QPoint& at) const;

    // Where the lead column's parts sit in a lead cell occupying `cell`.
    static QRect tickRect(const QRect& cell);
    static QRect openRect(const QRect& cell);
    static QRect removeSpacerRect(const QRect& cell);

signals:
    void tickClicked(int row);
    void openClicked(int row);
    void removeSpacerClicked(int row);
    // A left click on a cell that edits (not on a phone chip).
    void cellClicked(int row, int column);
    // A left click on a phone chip.
    void numberClicked(int row, int column, const QPoint& globalPos);
    // A right click on a cell that takes a highlight.
    void cellContextRequested(int row, int column, const QPoint& globalPos);

private:
    void paintLead(QPainter& painter, const QRect& cell, int row) const;
    void paintSpacer(QPainter& painter, const QStyleOptionViewItem& option, int column) const;
    void paintCell(QPainter& painter, const QStyleOptionViewItem& option, int row, int column) const;
    const QString& elided(const QString& text, const QFontMetrics& metrics, int width) const;
    // A number as people read it, kept once formatted: formatting is far slower than painting.
    const QString& formatted(const QString& number) const;
    // Whether a cell shows a phone chip (clicks open the number's menu, never the editor).
    bool showsChip(int row, int column) const;

    const ZelmoGridModel& m_model;
    mutable QHash<QString, QString> m_elided;
    mutable QHash<QString, QString> m_formatted;
};

}  // namespace zelmo
