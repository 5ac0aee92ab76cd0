#pragma once

#include <QHash>
#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

namespace zelmo {

class MessageListModel;
struct SmsMessage;

// Paints a conversation's messages as chat bubbles: outbound on the right in blue, inbound on the
// left in grey, failed ones in red with "Retry" and their error. Under each bubble a line with the
// time, the delivery state and segments of outbound messages, and a delete button. Bodies are laid
// out as plain text; their sizes are kept per message, so a list that grows by one message lays out
// one message. A press on a body opens a selectable copy of it over the bubble.
class BubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxBubbleWidth = 440;
    static constexpr int kMargin = 16;

    explicit BubbleDelegate(const MessageListModel& model, QObject* parent = nullptr);

    // The stamp under a bubble: the message's day and time (a conversation spans days).
    static QString stamp(const SmsMessage& message);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Where a message's parts are in a row of the given rectangle (for tests and hit testing).
    struct Geometry {
        QRect bubble;
        QRect text;
        QRect meta;
        QRect status;
        QRect segments;
        QRect retry;
        QRect remove;
        QRect error;
    };
    Geometry layout(const QRect& row, const SmsMessage& message) const;
    // How many message bodies have been laid out since the delegate was made.
    int layoutsMade() const { return m_layoutsMade; }

signals:
    void retryRequested(const QString& messageId);
    void deleteRequested(const QString& messageId);
    void bodyPressed(const QModelIndex& index);

private:
    struct Measured {
        QString body;
        QString error;
        int width = 0;  // the width the body was wrapped at
        QSize text;
        QSize errorText;
    };
    const Measured& measure(const SmsMessage& message, int rowWidth) const;

    const MessageListModel& m_model;
    mutable QHash<QString, Measured> m_sizes;
    mutable int m_layoutsMade = 0;
};

}  // namespace zelmo
