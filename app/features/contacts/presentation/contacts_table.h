#pragma once

#include "features/contacts/domain/contact.h"

#include "state/provider_container.h"

#include <QHash>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class Clock;
class DataTable;
class TablePhoneControls;

// The contacts card's table: one painted row per contact (no widget per cell) with the number's menu
// in the phone cell and a call button and "Edit" at the end. Compact drops "Email" and "Assigned".
// Selecting a row reports its contact; the row of the selected contact shows selected.
class ContactsTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 860;
    static constexpr int kMinimumCompactWidth = 480;
    static constexpr const char* kCallAction = "call";
    static constexpr const char* kEditAction = "edit";

    ContactsTable(state::ProviderContainer& container, routing::Router& router, bool compact, QWidget* parent = nullptr);

    bool isCompact() const { return m_compact; }
    DataTable* table() const { return m_table; }

    void setContacts(const std::vector<Contact>& contacts);
    void setSelected(const std::optional<QString>& contactId);

signals:
    void contactSelected(const QString& contactId);
    void editRequested(const Contact& contact);

private:
    void showRows();

    bool m_compact;
    Clock& m_clock;
    DataTable* m_table;
    TablePhoneControls* m_phones;
    std::vector<Contact> m_contacts;
    QHash<QString, int> m_positions;
    std::optional<QString> m_selected;
    QIcon m_edit;
    bool m_selecting = false;
};

}  // namespace zelmo
