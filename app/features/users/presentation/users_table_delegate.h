#pragma once

#include "shared/widgets/data_table_delegate.h"

#include <QHash>

namespace zelmo {

// Paints the users table. Its own columns read their cells as follows:
// - the name: an avatar (the row's picture once it has arrived, else the text's initials) with a
//   presence dot in the cell's colour at its lower right, then the text semi-bold over the secondary
//   line (the e-mail address);
// - the softphone: by the text, kBusy a small spinner, kReady a green "Ready" pill (the tooltip is
//   the cell's) and a "more" button, otherwise an amber "Provision" button.
// Presses on the softphone's buttons are reported, not handled here.
class UsersTableDelegate : public DataTableDelegate {
    Q_OBJECT
public:
    static inline const QString kBusy = QStringLiteral("busy");
    static inline const QString kReady = QStringLiteral("ready");
    static constexpr int kAvatarRadius = 15;
    static constexpr int kPresenceDot = 10;
    static constexpr int kSpinner = 18;
    static constexpr int kMoreButton = 24;

    UsersTableDelegate(const DataTableModel& model, int nameColumn, int softphoneColumn, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the softphone cell's pressable part sits: the "more" button of a ready cell, the whole
    // "Provision" button otherwise.
    QRect softphoneButtonRect(const QRect& cell, const QModelIndex& index) const;

    // The avatar addresses by row key; rows without one show initials.
    void setAvatarUrls(QHash<QString, QString> urls) { m_avatarUrls = std::move(urls); }
    bool hasAvatarUrl(const QString& url) const;

signals:
    void provisionClicked(const QModelIndex& index);
    void softphoneMenuClicked(const QModelIndex& index, const QPoint& globalPos);

protected:
    QRect textRect(const QRect& cell, const QModelIndex& index) const override;

private:
    void paintName(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintSoftphone(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    const DataTableModel& m_rows;
    int m_nameColumn;
    int m_softphoneColumn;
    QHash<QString, QString> m_avatarUrls;
};

}  // namespace zelmo
