/*
 * Shows the account's numbers in a DataTable and turns clicks on its row actions into signals.
 * setNumbers() replaces everything at once: it stores each number under its id and builds a row
 * with that same id as key. When an action fires, the key leads back to the stored number, which
 * goes out with assignRequested or releaseRequested. The widget changes no data itself; whoever
 * receives the signals does the work and supplies new numbers.
 */
#include "features/phone_numbers/presentation/numbers_table.h"

#include "core/utils/formatters/fmt.h"
#include "features/phone_numbers/presentation/numbers_table_delegate.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/material_icons.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

// Positions in columns() that the delegate is told to treat specially. They must be changed along
// with any reordering there: Number is 0, Type 1 and Features 2.
constexpr int kNumberColumn = 0;
constexpr int kFeaturesColumn = 2;

// The order must match the cells built in row(), which are placed by position. The fixed widths
// add up to 96 + 170 + 110 + 90 + 110 + 96 = 672, and Number and Assigned to have equal shares of
// the rest.
QList<DataColumn> columns() {
    return {
        DataColumn(QStringLiteral("Number")).share(3),
        DataColumn(QStringLiteral("Type")).fixedWidth(96),
        DataColumn(QStringLiteral("Features")).fixedWidth(170),
        DataColumn(QStringLiteral("Assigned to")).share(3),
        DataColumn(QStringLiteral("Routing")).fixedWidth(110),
        DataColumn(QStringLiteral("Monthly")).fixedWidth(90),
        DataColumn(QStringLiteral("Status"), CellKind::pill).fixedWidth(110).compactPills(),
        DataColumn(QStringLiteral("Actions"), CellKind::actions).fixedWidth(96),
    };
}

QString routingLabel(const QString& routing) {
    if (routing == QLatin1String("user")) {
        return QStringLiteral("User");
    }
    if (routing == QLatin1String("ring_group")) {
        return QStringLiteral("Ring group");
    }
    if (routing == QLatin1String("forward")) {
        return QStringLiteral("Forward");
    }
    // Takes in every routing value not matched above, not only voicemail, so a new kind of routing
    // needs its own case.
    return QStringLiteral("Voicemail");
}

DataCell statusCell(const QString& status) {
    if (status == QLatin1String("active")) {
        return DataCell(QStringLiteral("Active")).withColor(AppColors::success());
    }
    if (status == QLatin1String("pending")) {
        return DataCell(QStringLiteral("Pending")).withColor(AppColors::warning());
    }
    // The fallback for any status other than "active" and "pending"; a new status would read
    // "Released" until it gets a case.
    return DataCell(QStringLiteral("Released")).withColor(AppColors::inactive());
}

// Joins the supported features in a fixed order, such as "Voice, SMS" for a number without MMS. A
// number with none gives an empty string.
QString features(const OwnedNumber& number) {
    QStringList labels;
    if (number.supportsVoice) {
        labels.append(QStringLiteral("Voice"));
    }
    if (number.supportsSms) {
        labels.append(QStringLiteral("SMS"));
    }
    if (number.supportsMms) {
        labels.append(QStringLiteral("MMS"));
    }
    return labels.join(QStringLiteral(", "));
}

}  // namespace

NumbersTable::NumbersTable(Clock* clock, QWidget* parent)
    : QWidget(parent),
      m_table(new DataTable(columns(), this, clock)),
      m_assign(MaterialIcons::icon(u"person_add", AppColors::brand())),
      m_release(MaterialIcons::icon(u"delete", AppColors::danger())) {
    // The delegate works on the table's own model, so the table has to exist first; the
    // initializer list takes care of that.
    m_delegate = new NumbersTableDelegate(*m_table->model(), kNumberColumn, kFeaturesColumn, m_table);
    m_table->setDelegate(m_delegate);
    m_table->setSelection(DataTable::Selection::none);
    m_table->setMinimumTableWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    connect(m_table, &DataTable::actionTriggered, this, [this](const QString& key, const QString& action) {
        // The key is the id that row() put into the DataRow. An action whose key is not among the
        // current numbers is ignored.
        const auto number = m_numbers.constFind(key);
        if (number == m_numbers.constEnd()) {
            return;
        }
        if (action == QLatin1String(kAssignAction)) {
            emit assignRequested(*number);
        } else if (action == QLatin1String(kReleaseAction)) {
            emit releaseRequested(*number);
        }
    });
}

void NumbersTable::setNumbers(const std::vector<OwnedNumber>& numbers) {
    // Emptied first, so that ids from the previous list can no longer be found by an action.
    m_numbers.clear();
    QList<DataRow> rows;
    rows.reserve(qsizetype(numbers.size()));
    for (const OwnedNumber& number : numbers) {
        // Index and rows are filled in the same pass, so each row's key has its number behind it.
        m_numbers.insert(number.id, number);
        rows.append(row(number));
    }
    m_table->setRows(std::move(rows));
}

DataRow NumbersTable::row(const OwnedNumber& number) const {
    DataCell assigned = number.assignedUserName ? DataCell(*number.assignedUserName)
                                                : DataCell(QStringLiteral("Unassigned")).withColor(AppColors::muted());
    return DataRow{number.id,
                   {
                       // Formatted when painted.
                       DataCell(number.phoneNumber),
                       DataCell(number.numberType == QLatin1String("toll_free") ? QStringLiteral("Toll-free")
                                                                                : QStringLiteral("Local")),
                       DataCell(features(number)).withColor(AppColors::brand()),
                       std::move(assigned),
                       DataCell(routingLabel(number.routingType)),
                       DataCell(number.monthlyCost ? Fmt::money(*number.monthlyCost) : QStringLiteral("--")),
                       statusCell(number.status),
                       DataCell().withActions({CellAction{QString::fromLatin1(kAssignAction), m_assign, QStringLiteral("Assign")},
                                               CellAction{QString::fromLatin1(kReleaseAction), m_release, QStringLiteral("Release")}}),
                   }};
}

}  // namespace zelmo
