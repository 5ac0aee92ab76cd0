#pragma once

#include "features/voicemail/domain/voicemail.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace zelmo {

class Clock;

// The messages the voicemail list shows, in the stream's order, and which of them is selected. The
// display role gives the caller's name; the delegate reads the whole message.
class VoicemailListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit VoicemailListModel(const Clock& clock, QObject* parent = nullptr);

    void setMessages(std::vector<Voicemail> messages, std::optional<QString> selectedId);
    const Voicemail& message(int row) const { return m_messages.at(size_t(row)); }
    bool isSelected(int row) const { return m_selectedId && message(row).id == *m_selectedId; }
    // The age label of a row at this moment.
    QString age(int row) const;

    // "now" under a minute (and for a time in the future), then whole minutes ("12m"), whole hours
    // ("5h") and whole days ("3d").
    static QString age(const QDateTime& createdAt, const QDateTime& now);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const Clock& m_clock;
    std::vector<Voicemail> m_messages;
    std::optional<QString> m_selectedId;
};

}  // namespace zelmo
