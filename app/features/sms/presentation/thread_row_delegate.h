#pragma once

#include <QColor>
#include <QRect>
#include <QStyledItemDelegate>

namespace zelmo {

class Clock;
class ThreadListModel;
struct SmsThread;

// Paints a conversation row: a compact one for the conversation list (initials on pale blue, one line
// of preview) or a phone tile (a large avatar in a colour of its name, two lines of preview). Unread
// conversations are bolder and show their count; opted-out ones a blocked mark with a tooltip.
class ThreadRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Style { compact, tile };

    static constexpr int kCompactHeight = 68;
    static constexpr int kTileHeight = 80;

    ThreadRowDelegate(const ThreadListModel& model, Style style, const Clock& clock, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The tile avatar's colour: one of six, always the same for one name.
    static QColor avatarColor(const QString& name);

private:
    struct Geometry {
        QRect avatar;
        QRect title;
        QRect blocked;  // empty unless opted out
        QRect preview;
        QRect time;
        QRect badge;
    };
    Geometry layout(const QRect& row, const SmsThread& thread) const;

    const ThreadListModel& m_model;
    Style m_style;
    const Clock& m_clock;
};

}  // namespace zelmo
