#pragma once

#include <QList>
#include <QString>

namespace zelmo {

struct Voicemail;

// Which part of the mailbox the voicemail page shows. Archived messages leave every view but
// "Completed" and "Archived".
class MailboxFilter {
public:
    enum Value { all, unread, callback, completed, archived };

    constexpr MailboxFilter(Value value = all) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // In the order the filter menu lists them.
    static QList<MailboxFilter> values() { return {all, unread, callback, completed, archived}; }

    QString label() const;
    bool passes(const Voicemail& voicemail) const;

private:
    Value m_value;
};

}  // namespace zelmo
