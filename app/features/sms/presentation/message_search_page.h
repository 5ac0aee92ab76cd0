#pragma once

#include "features/sms/domain/sms_thread.h"

#include <QWidget>

#include <vector>

class QLineEdit;
class QListView;
class QPushButton;

namespace zelmo {

class Clock;
class ThreadListModel;

// The phone layout's search over the conversations loaded when it opened: a name containing the
// query (any letter case) or a number containing it. It stays open after a pick until "Back".
class MessageSearchPage : public QWidget {
    Q_OBJECT
public:
    MessageSearchPage(std::vector<SmsThread> threads, Clock& clock, QWidget* parent = nullptr);

    // The conversations that match `query`, in their order; all for an empty query.
    static std::vector<SmsThread> matching(const std::vector<SmsThread>& threads, const QString& query);

    QLineEdit* queryField() const { return m_query; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* clearButton() const { return m_clear; }
    ThreadListModel* model() const { return m_model; }
    QListView* view() const { return m_view; }

signals:
    void threadClicked(const SmsThread& thread);
    void closed();

private:
    void search();

    std::vector<SmsThread> m_threads;
    QPushButton* m_back;
    QLineEdit* m_query;
    QPushButton* m_clear;
    QListView* m_view;
    ThreadListModel* m_model;
};

}  // namespace zelmo
