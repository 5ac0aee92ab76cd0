#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

namespace zelmo {

class RecordingTileModel;

// Paints a recordings row without widgets: the play or blocked badge, the title with the call's
// direction, the details line (amber when it carries a note), the age and the play button, which is
// dimmed and shows the note as its tooltip when the recording cannot be played.
class RecordingTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 68;
    static constexpr int kBadgeRadius = 18;
    static constexpr int kButton = 34;

    explicit RecordingTileDelegate(const RecordingTileModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the play button of a row occupying `row` sits.
    static QRect playButtonRect(const QRect& row);

private:
    const RecordingTileModel& m_model;
};

}  // namespace zelmo
