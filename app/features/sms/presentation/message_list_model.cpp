#include "features/sms/presentation/message_list_model.h"

#include <algorithm>

namespace zelmo {

void MessageListModel::apply(const std::vector<SmsMessage>& newestFirst) {
    std::vector<SmsMessage> next(newestFirst.rbegin(), newestFirst.rend());
    const size_t oldSize = m_messages.size();
    const size_t newSize = next.size();
    const auto sameId = [&](size_t oldRow, size_t newRow) { return m_messages[oldRow].id == next[newRow].id; };

    // The rows that kept their ids at the start and at the end; whatever lies between was removed,
    // added or reordered and is replaced.
    size_t head = 0;
    while (head < oldSize && head < newSize && sameId(head, head)) {
        ++head;
    }
    size_t tail = 0;
    while (tail < oldSize - head && tail < newSize - head && sameId(oldSize - 1 - tail, newSize - 1 - tail)) {
        ++tail;
    }
    const int removeFirst = int(head);
    const int removeLast = int(oldSize - tail) - 1;
    if (removeLast >= removeFirst) {
        beginRemoveRows({}, removeFirst, removeLast);
        m_messages.erase(m_messages.begin() + removeFirst, m_messages.begin() + removeLast + 1);
        endRemoveRows();
    }
    const int insertLast = int(newSize - tail) - 1;
    if (insertLast >= removeFirst) {
        beginInsertRows({}, removeFirst, insertLast);
        m_messages.insert(m_messages.begin() + removeFirst, next.begin() + removeFirst, next.begin() + insertLast + 1);
        endInsertRows();
    }
    // Rows that stayed but changed (a status moving on, an error arriving) are redrawn one by one.
    for (size_t row = 0; row < newSize; ++row) {
        if (!(m_messages[row] == next[row])) {
            m_messages[row] = std::move(next[row]);
            const QModelIndex changed = index(int(row));
            emit dataChanged(changed, changed);
        }
    }
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const SmsMessage& message = m_messages[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return message.body;
    default:
        return {};
    }
}

}  // namespace zelmo
