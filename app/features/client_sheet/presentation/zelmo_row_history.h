#pragma once

#include "features/client_sheet/domain/zelmo_column.h"
#include "features/client_sheet/domain/zelmo_row_change.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QStringList>
#include <QWidget>

#include <vector>

namespace zelmo {

class Clock;
class LoadingCard;

// A sheet row's edits in a card titled "Edit history", newest first: per change, one line per
// changed field ("Status: Booked -> Cancelled", labels from the column definitions) and who made it
// how long ago. A placeholder bar on the first load, the failure in red, or "No edits recorded
// yet."; a reload keeps what is shown until its result arrives.
class ZelmoRowHistory : public QWidget {
    Q_OBJECT
public:
    ZelmoRowHistory(state::ProviderContainer& container, const QString& rowId, QWidget* parent = nullptr);

    // Labels follow the column definitions from now on.
    void setColumns(std::vector<ZelmoColumn> columns);

    // What the card shows now: one entry per change, its field lines then its author line.
    const std::vector<QStringList>& entries() const { return m_entries; }
    // The text shown instead of entries (empty, failed); empty otherwise.
    const QString& message() const { return m_message; }

    // The line of one changed field under the column definitions.
    static QString fieldLine(const ZelmoFieldChange& change, const std::vector<ZelmoColumn>& columns);

private:
    void present();
    QWidget* entry(const ZelmoRowChange& change);

    Clock& m_clock;
    LoadingCard* m_card;
    std::vector<ZelmoColumn> m_columns;
    state::AsyncValue<std::vector<ZelmoRowChange>> m_changes;
    std::vector<QStringList> m_entries;
    QString m_message;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
