#pragma once

#include "features/sms/domain/sms_thread.h"

#include "state/async_value.h"

#include <QWidget>

#include <vector>

class QListView;
class QPushButton;

namespace zelmo {

class Clock;
class ListStates;
class ThreadListModel;

// The phone layout's conversation list: a large "Messages" title with a search button, one tile per
// conversation and a floating "Start chat" button.
class MobileMessages : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBottomRoom = 90;

    explicit MobileMessages(Clock& clock, QWidget* parent = nullptr);

    void setThreads(const state::AsyncValue<std::vector<SmsThread>>& threads);

    QPushButton* searchButton() const { return m_searchButton; }

signals:
    void threadClicked(const SmsThread& thread);
    void searchRequested();
    void newMessageRequested();
    void retryRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton();

    QPushButton* m_searchButton;
    QListView* m_view;
    ThreadListModel* m_model;
    ListStates* m_states;
    QPushButton* m_startChat;
};

}  // namespace zelmo
