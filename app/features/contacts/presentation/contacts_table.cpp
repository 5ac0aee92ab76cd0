/*
 * Turns a list of contacts into table rows and turns clicks on those rows back into contacts.
 * setContacts stores the list with an index from id to position, and showRows builds the cells
 * from it. The table's signals carry only a row's key, which is the contact's id, so the handlers
 * look the contact up through that index. The selection is remembered apart from the rows and put
 * back each time they are rebuilt.
 */
#include "features/contacts/presentation/contacts_table.h"

#include "core/utils/formatters/fmt.h"
#include "features/softphone/presentation/phone_controls/table_phone_controls.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/material_icons.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

// The order here must match the order in which showRows appends its cells: seven columns in full,
// four when compact. A column added or moved in one place needs the same change in the other.
QList<DataColumn> columns(bool compact) {
    QList<DataColumn> list{
        DataColumn(QStringLiteral("Name"), CellKind::twoLine).share(3),
        DataColumn(QStringLiteral("Phone"), CellKind::phone).fixedWidth(155).withoutCallAction(),
    };
    if (!compact) {
        list.append({DataColumn(QStringLiteral("Email")).share(2), DataColumn(QStringLiteral("Assigned")).fixedWidth(115)});
    }
    // Wide enough for "Do Not Call" and a date such as "Feb 21, 2026" in the kit's cell padding.
    list.append(DataColumn(QStringLiteral("Status"), CellKind::pill).fixedWidth(115).compactPills());
    // Beside the detail column, which shows it, the names take its room.
    if (!compact) {
        list.append(DataColumn(QStringLiteral("Last contact")).fixedWidth(125));
    }
    list.append(DataColumn(QString(), CellKind::actions).fixedWidth(80));
    return list;
}

// Either sign is enough: a contact with the isDnc flag is blocked whatever its status, and one
// with the dnc status is blocked without the flag.
bool blocked(const Contact& contact) { return contact.isDnc || contact.status == ContactStatus::dnc; }

}  // namespace

// Members are initialised in the order the header declares them, so m_clock is bound before
// m_table takes its address. The clock is held by reference and must outlive this widget.
ContactsTable::ContactsTable(state::ProviderContainer& container, routing::Router& router, bool compact, QWidget* parent)
    : QWidget(parent),
      m_compact(compact),
      m_clock(*container.read(uiClockProvider)),
      m_table(new DataTable(columns(compact), this, &m_clock)),
      m_phones(new TablePhoneControls(container, router, this)),
      m_edit(MaterialIcons::icon(u"edit", AppColors::muted())) {
    // The fixed columns add up to 590 pixels in full, leaving 270 of the 860 for "Name" and
    // "Email"; compact they take 350, leaving 130 of the 480 for "Name".
    m_table->setMinimumTableWidth(compact ? kMinimumCompactWidth : kMinimumWidth);
    m_table->setSelection(DataTable::Selection::single);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);

    // Each row's call action is made by m_phones, so a change of line rebuilds the rows to renew
    // those actions.
    connect(m_phones, &TablePhoneControls::lineChanged, this, &ContactsTable::showRows);
    connect(m_table, &DataTable::selectionChanged, this, [this](const QStringList& keys) {
        // m_selecting is true while setSelected marks a row, which keeps a selection made by code
        // from being reported as the user's. An emptied selection is not reported either.
        if (!m_selecting && !keys.isEmpty()) {
            emit contactSelected(keys.first());
        }
    });
    connect(m_table, &DataTable::numberClicked, this, [this](const QString& key, const QString&, const QPoint& at) {
        const auto position = m_positions.constFind(key);
        // A key that is no longer in the list is ignored.
        if (position == m_positions.constEnd()) {
            return;
        }
        const Contact& contact = m_contacts[std::size_t(*position)];
        PhoneNumberChipOptions options;
        options.isDnc = blocked(contact);
        options.smsOptedOut = contact.smsOptedOut;
        options.compact = true;
        m_phones->openMenu(contact.phonePrimary, options, at);
    });
    connect(m_table, &DataTable::actionTriggered, this, [this](const QString& key, const QString& action) {
        const auto position = m_positions.constFind(key);
        if (position == m_positions.constEnd()) {
            return;
        }
        // A copy, because a receiver of editRequested may cause setContacts to run, which would
        // replace the vector that a reference points into.
        const Contact contact = m_contacts[std::size_t(*position)];
        if (action == QLatin1String(kCallAction)) {
            m_phones->call(contact.phonePrimary);
        } else if (action == QLatin1String(kEditAction)) {
            emit editRequested(contact);
        }
    });
}

// The list and its index are replaced together, since the handlers use a position from m_positions
// directly in m_contacts. If two contacts shared an id, the later one would win the lookup.
void ContactsTable::setContacts(const std::vector<Contact>& contacts) {
    m_contacts = contacts;
    m_positions.clear();
    for (int n = 0; n < int(m_contacts.size()); ++n) {
        m_positions.insert(m_contacts[std::size_t(n)].id, n);
    }
    showRows();
}

// The id is stored even if no row has it yet, so that showRows can apply it once the contact
// arrives.
void ContactsTable::setSelected(const std::optional<QString>& contactId) {
    m_selected = contactId;
    // Marking the row is not a new choice of the user's.
    m_selecting = true;
    m_table->selectKeys(contactId ? QStringList{*contactId} : QStringList{});
    m_selecting = false;
}

void ContactsTable::showRows() {
    const QColor muted = AppColors::muted();
    QList<DataRow> rows;
    rows.reserve(qsizetype(m_contacts.size()));
    for (const Contact& contact : m_contacts) {
        const QString name = contact.displayName();
        QList<DataCell> cells{
            DataCell(name).withSecondary(contact.company.value_or(QString())),
            DataCell(contact.phonePrimary.value_or(QString())).markBlocked(blocked(contact)),
        };
        // Follows the same compact test as columns(), which keeps the cells under their headings.
        if (!m_compact) {
            cells.append(DataCell(contact.email.value_or(QStringLiteral("--"))));
            cells.append(contact.assignedName ? DataCell(*contact.assignedName)
                                              : DataCell(QStringLiteral("Unassigned")).withColor(muted));
        }
        cells.append(DataCell(contact.status.label()).withColor(contact.status.color()));
        if (!m_compact) {
            cells.append(DataCell(Fmt::relative(contact.lastContactedAt, m_clock)));
        }
        cells.append({
            DataCell().withActions({m_phones->callAction(QString::fromLatin1(kCallAction), contact.phonePrimary,
                                                         blocked(contact), QStringLiteral("Call ") + name),
                                    CellAction{QString::fromLatin1(kEditAction), m_edit, QStringLiteral("Edit")}}),
        });
        rows.append(DataRow{contact.id, std::move(cells)});
    }
    m_table->setRows(std::move(rows));
    // The new rows replaced the old ones, so the selected contact is marked again without
    // reporting a choice.
    setSelected(m_selected);
}

}  // namespace zelmo
