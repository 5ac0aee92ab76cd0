/*
 * Serves the conversations to a list view as a flat model and remembers the selected id apart from
 * the rows, so the selection survives a reload.
 */
#include "features/sms/presentation/thread_list_model.h"

#include "core/utils/phone/phone.h"

namespace zelmo {

void ThreadListModel::setThreads(std::vector<SmsThread> threads) {
    // Equal data skips the reset, which would make the view drop its current item.
    if (threads == m_threads) {
        return;
    }
    beginResetModel();
    m_threads = std::move(threads);
    endResetModel();
}

void ThreadListModel::setSelectedId(const std::optional<QString>& id) {
    if (id == m_selectedId) {
        return;
    }
    m_selectedId = id;
    // An empty model has no valid first or last index to report. Otherwise all rows are repainted,
    // covering both the old and the new selection.
    if (!m_threads.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1));
    }
}

int ThreadListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_threads.size()); }

QVariant ThreadListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return titleOf(thread(index.row()));
    }
    return {};
}

// A name of spaces alone counts as missing, so the number is shown.
QString ThreadListModel::titleOf(const SmsThread& thread) {
    const QString name = thread.contactName.value_or(QString()).trimmed();
    return name.isEmpty() ? Phone::format(thread.contactNumber) : name;
}

}  // namespace zelmo
