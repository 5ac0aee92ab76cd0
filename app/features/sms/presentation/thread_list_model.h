#pragma once

#include "features/sms/domain/sms_thread.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace zelmo {

// The conversations of a list, in the order the backend gave them, and which one is selected.
class ThreadListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ThreadListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setThreads(std::vector<SmsThread> threads);
    void setSelectedId(const std::optional<QString>& id);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const SmsThread& thread(int row) const { return m_threads.at(size_t(row)); }
    const std::vector<SmsThread>& threads() const { return m_threads; }
    bool isSelected(int row) const { return m_selectedId && thread(row).id == *m_selectedId; }

    // The name a conversation goes by: the contact's, else its number formatted.
    static QString titleOf(const SmsThread& thread);

private:
    std::vector<SmsThread> m_threads;
    std::optional<QString> m_selectedId;
};

}  // namespace zelmo
