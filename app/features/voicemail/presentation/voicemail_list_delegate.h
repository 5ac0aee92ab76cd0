#pragma once

#include <QStyledItemDelegate>

namespace zelmo {

class VoicemailListModel;

// Paints a mailbox row without widgets: the envelope (unread) or voicemail icon, the caller's name
// (heavier while unread), the number and the summary in at most three lines, and at the end the
// message's age over a callback mark while one is still owed. The selected row is tinted.
class VoicemailListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSubtitleLines = 3;

    explicit VoicemailListDelegate(const VoicemailListModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The subtitle's lines at `width`: the number, then the message's summary line wrapped,
    // at most three in all, the last cut with an ellipsis when the text goes on.
    static QStringList subtitleLines(const QString& number, const QString& summary, const QFont& font, int width);

private:
    const VoicemailListModel& m_model;
};

}  // namespace zelmo
