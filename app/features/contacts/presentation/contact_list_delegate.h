#pragma once

#include <QStyledItemDelegate>

namespace zelmo {

class ContactListModel;

// Paints a list of contacts: letter headings, and contacts as a round avatar with their initials,
// the name and below it the company or the formatted primary number.
class ContactListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Subtitle { company, primaryPhone };

    static constexpr int kHeadingHeight = 32;
    static constexpr int kRowHeight = 72;
    static constexpr int kAvatarRadius = 27;

    ContactListDelegate(const ContactListModel& model, Subtitle subtitle, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const ContactListModel& m_model;
    Subtitle m_subtitle;
};

}  // namespace zelmo
