/*
 * Gives each mailbox view its menu text and its test for whether a message belongs in it.
 */
#include "features/voicemail/presentation/mailbox_filter.h"

#include "features/voicemail/domain/voicemail.h"

namespace zelmo {

QString MailboxFilter::label() const {
    switch (m_value) {
    case all:
        return QStringLiteral("All");
    case unread:
        return QStringLiteral("New");
    case callback:
        return QStringLiteral("Callback required");
    case completed:
        return QStringLiteral("Completed");
    case archived:
        return QStringLiteral("Archived");
    }
    return {};
}

// The views overlap: a message both completed and archived passes under completed and under
// archived, but not under all. The final return is reached only when m_value holds none of the
// listed values.
bool MailboxFilter::passes(const Voicemail& voicemail) const {
    switch (m_value) {
    case all:
        return !voicemail.isArchived;
    case unread:
        return !voicemail.isRead && !voicemail.isArchived;
    case callback:
        // The queue of callers still waiting: a message marked completed has had its call.
        return voicemail.needsCallback() && !voicemail.isArchived;
    case completed:
        return voicemail.isCompleted();
    case archived:
        return voicemail.isArchived;
    }
    return false;
}

}  // namespace zelmo
