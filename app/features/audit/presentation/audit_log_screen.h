#pragma once

#include "features/audit/domain/audit_entry.h"

#include "state/provider_subscription.h"

#include <QHash>
#include <QWidget>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class AppDropdown;
class Clock;
class DataTable;
class FilterChip;
class TextField;

// "/audit": the newest privileged actions, narrowed by area, by action text and to sensitive actions,
// each opening its details. The filters are kept for the run; the list reads again when one changes.
class AuditLogScreen : public QWidget {
    Q_OBJECT
public:
    AuditLogScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    TextField* search() const { return m_search; }
    AppDropdown* area() const { return m_area; }
    FilterChip* sensitiveOnly() const { return m_sensitive; }
    DataTable* table() const { return m_table; }

    // The areas the filter offers, as the backend writes them.
    static const QStringList& areas();

signals:
    // A detail dialog was opened (tests answer it).
    void detailOpened(QWidget* dialog);

private:
    void showEntries(const std::vector<AuditEntry>& entries);
    void openDetail(const QString& id);

    state::ProviderContainer& m_container;
    Clock& m_clock;
    TextField* m_search;
    AppDropdown* m_area;
    FilterChip* m_sensitive;
    DataTable* m_table;
    QHash<QString, AuditEntry> m_entries;
    state::ProviderSubscription m_entriesSubscription;
};

}  // namespace zelmo
