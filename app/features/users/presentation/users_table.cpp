/*
 * Turns the profiles of the users page into table rows and reports clicks on the softphone cell by
 * user id. setUsers first hands the delegate the picture addresses, then the table the rows built
 * by rowOf; both are keyed by the user's id, which is how a painted row finds its picture. Cells
 * are positional, so columns(), the Column enum and the appends in rowOf must keep one order.
 */
#include "features/users/presentation/users_table.h"

#include "core/utils/phone/phone.h"
#include "features/users/presentation/users_table_delegate.h"
#include "features/users/presentation/widgets/role_style.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/avatar_pictures.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/material_icons.h"

#include <QTableView>

namespace zelmo {
namespace {

// Beside the avatar, room for a whole first name and most surnames; narrower, the table scrolls.
constexpr int kLeastNameWidth = 200;

// The six fixed columns take 582 pixels, so with the least name width a row needs 782.
QList<DataColumn> columns() {
    // Narrow enough that every column shows beside the sidebar at 1024 pixels.
    return {DataColumn(QStringLiteral("Name")).atLeast(kLeastNameWidth),
            DataColumn(QStringLiteral("Role"), CellKind::pill).fixedWidth(112).compactPills(),
            DataColumn(QStringLiteral("Ext")).fixedWidth(56),
            DataColumn(QStringLiteral("Number")).fixedWidth(112),
            DataColumn(QStringLiteral("Softphone")).fixedWidth(116),
            DataColumn(QStringLiteral("Status"), CellKind::pill).fixedWidth(86).compactPills(),
            DataColumn(QStringLiteral("Actions"), CellKind::actions).fixedWidth(100)};
}

}  // namespace

// The base is built first, so model() can already be handed to the delegate, which keeps a
// reference to it.
UsersTable::UsersTable(QWidget* parent, Clock* clock)
    : DataTable(columns(), parent, clock), m_delegate(new UsersTableDelegate(*model(), Column::name, Column::softphone, this)) {
    setDelegate(m_delegate);
    setSelection(Selection::none);
    setMinimumTableWidth(kMinimumWidth);
    setEmptyState(MaterialIcons::icon(u"person_search", AppColors::muted()), QStringLiteral("No users match"),
                  QStringLiteral("Try a different search term or clear the filter."));
    // The index becomes the user's id at once, because a row number may mean another user after
    // setUsers has replaced the list.
    connect(m_delegate, &UsersTableDelegate::provisionClicked, this,
            [this](const QModelIndex& index) { emit provisionRequested(model()->row(index.row()).key); });
    connect(m_delegate, &UsersTableDelegate::softphoneMenuClicked, this, [this](const QModelIndex& index, const QPoint& at) {
        emit softphoneMenuRequested(model()->row(index.row()).key, at);
    });
    // The picture store is shared, so an arrival may concern another widget. Only an address used
    // by one of these rows causes a repaint, in which paintName asks for the picture again.
    connect(&AvatarPictures::instance(), &AvatarPictures::arrived, this, [this](const QString& url) {
        if (m_delegate->hasAvatarUrl(url)) {
            view()->viewport()->update();
        }
    });
}

void UsersTable::setUsers(const std::vector<Profile>& users, const QString& ownId, const QSet<QString>& busy) {
    QList<DataRow> rows;
    rows.reserve(qsizetype(users.size()));
    QHash<QString, QString> avatars;
    for (const Profile& user : users) {
        rows.append(rowOf(user, user.id() == ownId, busy.contains(user.id())));
        // Blank addresses are left out; the lookup by id then yields an empty string and the
        // initials are painted.
        if (const QString url = user.avatarUrl().value_or(QString()).trimmed(); !url.isEmpty()) {
            avatars.insert(user.id(), url);
        }
    }
    // Addresses go in before the rows, so a repaint set off by the new rows finds them.
    m_delegate->setAvatarUrls(std::move(avatars));
    setRows(std::move(rows));
}

DataRow UsersTable::rowOf(const Profile& user, bool own, bool busy) {
    DataRow row{user.id(), {}};
    // The colour is for the presence dot, not the text; an inactive account gets the inactive
    // colour whatever its presence.
    row.cells.append(DataCell(user.fullName())
                         .withSecondary(user.email())
                         .withColor(user.isActive() ? user.presence().color() : AppColors::inactive()));
    row.cells.append(DataCell(user.role().label()).withColor(RoleStyle::color(user.role())));
    row.cells.append(DataCell(user.extension().value_or(QStringLiteral("--"))));
    row.cells.append(user.phoneNumber() ? DataCell(Phone::format(user.phoneNumber()))
                                        : DataCell(QStringLiteral("None")).withColor(AppColors::muted()));
    const QString sipUser = user.sipUsername().value_or(QString());
    // The text is a state for the delegate, not a label: busy wins over ready, and an empty text
    // leads to the Provision button. The tooltip is set in every state, but the delegate shows it
    // only for ready.
    row.cells.append(DataCell(busy ? UsersTableDelegate::kBusy : user.hasSoftphone() ? UsersTableDelegate::kReady : QString())
                         .withToolTip(QStringLiteral("SIP user ") + (sipUser.isEmpty() ? QStringLiteral("unknown") : sipUser)));
    row.cells.append(user.isActive() ? DataCell(QStringLiteral("Active")).withColor(AppColors::success())
                                     : DataCell(QStringLiteral("Inactive")).withColor(AppColors::inactive()));
    // The own account is tested first, whatever its status. The three variants share one id, so a
    // receiver must look at the user to know the direction.
    const CellAction toggle = own ? CellAction{QStringLiteral("toggle"), MaterialIcons::icon(u"block", AppColors::inactive()),
                                               QStringLiteral("You cannot deactivate your own account"), false}
                              : user.isActive()
                                  ? CellAction{QStringLiteral("toggle"), MaterialIcons::icon(u"block", AppColors::danger()),
                                               QStringLiteral("Deactivate")}
                                  : CellAction{QStringLiteral("toggle"), MaterialIcons::icon(u"check_circle", AppColors::success()),
                                               QStringLiteral("Reactivate")};
    row.cells.append(DataCell().withActions({CellAction{QStringLiteral("edit"), MaterialIcons::icon(u"edit", AppColors::muted()),
                                                        QStringLiteral("Edit")},
                                             toggle,
                                             CellAction{QStringLiteral("more"), MaterialIcons::icon(u"more_vert", AppColors::muted()),
                                                        QStringLiteral("More user actions")}}));
    return row;
}

}  // namespace zelmo
