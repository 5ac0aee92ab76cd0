#pragma once

#include "features/auth/domain/profile.h"
#include "shared/widgets/data_table.h"

#include <QSet>

#include <vector>

namespace zelmo {

class UsersTableDelegate;

// The accounts of the users page, one painted row per profile in the list's order: name and e-mail
// with the presence, role, extension, number, softphone, status and the row's actions ("edit",
// "toggle", "more"). Rows cannot be selected.
class UsersTable : public DataTable {
    Q_OBJECT
public:
    enum Column { name, role, ext, number, softphone, status, actions };
    static constexpr int kMinimumWidth = 680;

    explicit UsersTable(QWidget* parent = nullptr, Clock* clock = nullptr);

    // `ownId` is the signed-in user's; `busy` the accounts whose softphone request runs.
    void setUsers(const std::vector<Profile>& users, const QString& ownId, const QSet<QString>& busy);
    UsersTableDelegate* usersDelegate() const { return m_delegate; }

signals:
    void provisionRequested(const QString& userId);
    void softphoneMenuRequested(const QString& userId, const QPoint& globalPos);

private:
    static DataRow rowOf(const Profile& user, bool own, bool busy);

    UsersTableDelegate* m_delegate;
};

}  // namespace zelmo
