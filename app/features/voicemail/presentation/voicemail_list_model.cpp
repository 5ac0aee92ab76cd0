/*
 * Holds the messages as one flat list and tells the view how much changed when a new list arrives.
 * Row age is computed on request from the injected clock, not stored.
 */
#include "features/voicemail/presentation/voicemail_list_model.h"

#include "base/clock.h"

#include <algorithm>

namespace zelmo {

VoicemailListModel::VoicemailListModel(const Clock& clock, QObject* parent) : QAbstractListModel(parent), m_clock(clock) {}

// The same messages in the same order are repainted in place, so the list keeps its scroll position
// when a message changes or another is selected.
void VoicemailListModel::setMessages(std::vector<Voicemail> messages, std::optional<QString> selectedId) {
    // Compares ids and length only. A changed message or selection therefore counts as the same
    // rows, while an added, removed or moved message causes a reset.
    const bool sameRows = std::equal(messages.begin(), messages.end(), m_messages.begin(), m_messages.end(),
                                     [](const Voicemail& a, const Voicemail& b) { return a.id == b.id; });
    if (!sameRows) {
        // Must come before m_messages is replaced, as Qt requires around a reset.
        beginResetModel();
    }
    m_messages = std::move(messages);
    m_selectedId = std::move(selectedId);
    if (!sameRows) {
        // An empty list has no first or last index to report.
        endResetModel();
    } else if (!m_messages.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1));
    }
}

QString VoicemailListModel::age(int row) const { return age(message(row).createdAt, m_clock.now()); }

QString VoicemailListModel::age(const QDateTime& createdAt, const QDateTime& now) {
    // Units are cut, not rounded: 59 s gives "now", 60 s "1m", 3599 s "59m", 3600 s "1h", 86399 s
    // "23h" and 86400 s "1d". A future time gives negative seconds and so "now".
    const qint64 seconds = createdAt.secsTo(now);
    if (seconds < 60) {
        return QStringLiteral("now");
    }
    if (seconds < 60 * 60) {
        return QStringLiteral("%1m").arg(seconds / 60);
    }
    if (seconds >= 24 * 60 * 60) {
        return QStringLiteral("%1d").arg(seconds / (24 * 60 * 60));
    }
    return QStringLiteral("%1h").arg(seconds / (60 * 60));
}

// A valid parent is a row, and rows have no children.
int VoicemailListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_messages.size()); }

QVariant VoicemailListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return message(index.row()).displayName();
    }
    return {};
}

}  // namespace zelmo
