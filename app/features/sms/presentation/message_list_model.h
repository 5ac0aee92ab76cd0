#pragma once

#include "features/sms/domain/sms_message.h"

#include <QAbstractListModel>

#include <vector>

namespace zelmo {

// A conversation's messages in reading order, oldest first. Each new list from the stream is applied
// as the smallest change: rows that stayed keep their place (and their laid-out size), so one new
// message inserts one row instead of rebuilding thousands.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MessageListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Takes the stream's list, which runs newest first.
    void apply(const std::vector<SmsMessage>& newestFirst);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const SmsMessage& message(int row) const { return m_messages.at(size_t(row)); }
    const std::vector<SmsMessage>& messages() const { return m_messages; }

private:
    std::vector<SmsMessage> m_messages;
};

}  // namespace zelmo
