#pragma once

#include "features/sms/domain/sms_thread.h"

#include "state/async_value.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QListView;

namespace zelmo {

class Clock;
class EmptyState;
class ListStates;
class TableSkeleton;
class TextField;
class ThreadListModel;

// The conversation list of the wider layouts: a search field over the conversations, one painted row
// each, with loading, failure and empty states.
class ThreadList : public QWidget {
    Q_OBJECT
public:
    ThreadList(Clock& clock, const QString& search, QWidget* parent = nullptr);

    void setThreads(const state::AsyncValue<std::vector<SmsThread>>& threads);
    void setSelectedId(const std::optional<QString>& id);

    TextField* searchField() const { return m_search; }
    ListStates* states() const { return m_states; }
    QListView* view() const { return m_view; }
    ThreadListModel* model() const { return m_model; }

signals:
    void searchChanged(const QString& text);
    void threadClicked(const SmsThread& thread);
    void retryRequested();

private:
    TextField* m_search;
    TableSkeleton* m_skeleton;
    QListView* m_view;
    ThreadListModel* m_model;
    ListStates* m_states;
};

}  // namespace zelmo
