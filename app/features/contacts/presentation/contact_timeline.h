#pragma once

#include "features/contacts/domain/timeline_entry.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace zelmo {

class Clock;

// A contact's activity, newest first: a tinted badge with the kind's icon, the title and how long
// ago, the text (three lines at most) and who did it. While loading a placeholder, and one grey line
// when it failed or holds nothing.
class ContactTimeline : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBadge = 28;

    ContactTimeline(state::ProviderContainer& container, const QString& contactId, QWidget* parent = nullptr);

    // The titles of the entries shown, in order.
    QStringList titles() const { return m_titles; }

private:
    void present(const state::AsyncValue<std::vector<TimelineEntry>>& entries);
    void showOnly(QWidget* content);
    QWidget* block(const TimelineEntry& entry) const;

    Clock& m_clock;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QStringList m_titles;
    state::ProviderSubscription m_entries;
};

}  // namespace zelmo
