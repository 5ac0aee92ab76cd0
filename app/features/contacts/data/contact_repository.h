#pragma once

#include "features/contacts/domain/contact.h"
#include "features/contacts/domain/contact_filter.h"
#include "features/contacts/domain/contact_status.h"
#include "features/contacts/domain/timeline_entry.h"

#include "supabase/filter.h"
#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelmo {

// Every backend access of the contact screens: the filtered list, the tags in use, one contact, its
// notes and timeline, its do-not-call state, and saving the form. Every failure leaves as an
// AppFailure, except tags(), which never fails. Holds only the client handle: an operation in flight
// does not need the repository to live on.
class ContactRepository {
public:
    // The contact form's values. A new contact has no id; an edit passes the contact's own
    // assigned user. Blank texts are stored as none, phones in their E.164 form when dialable.
    struct Form {
        std::optional<QString> id{};
        std::optional<QString> assignedUserId{};
        QString fullName{};
        QString company{};
        QString phonePrimary{};
        QString phoneMobile{};
        QString phoneAlt{};
        QString email{};
        QString city{};
        QString state{};
        QString zip{};
        QString source{};
        ContactStatus status = ContactStatus::newContact;
        QStringList tags{};
    };

    // `client` must outlive the repository and every operation it started.
    explicit ContactRepository(supabase::SupabaseClient* client) : m_client(client) {}

    // Every contact matching `filter`, by full name A to Z (nameless last).
    QCoro::Task<std::vector<Contact>> list(ContactFilter filter) const;
    // Every tag on a contact the user may read, once each, sorted by character code; empty on failure.
    QCoro::Task<QStringList> tags() const;
    QCoro::Task<std::optional<Contact>> byId(QString id) const;
    // Stores the body trimmed, as the signed-in user's note.
    QCoro::Task<> addNote(QString contactId, QString body) const;
    // The contact's calls, messages and notes, all of them, newest first. The three reads run at
    // once; one failing, or one row without a readable time, fails it all.
    QCoro::Task<std::vector<TimelineEntry>> timeline(QString contactId) const;
    // Marks the contact do-not-call (status "dnc") and lists its E.164 numbers on the do-not-call
    // list; marking is not atomic: the first failure stops it, and marking again completes what was
    // left. Clearing (status "active", its numbers off the list) is one audited server procedure.
    QCoro::Task<> setDnc(Contact contact, bool on) const;
    // Inserts (no id) or updates the contact; returns it as stored. A primary number another contact
    // already has is refused (code 23505) with that contact's name when the user may read it.
    QCoro::Task<Contact> save(Form form) const;

    // The search part of list(): none for a blank search; a search made mostly of digits (at least
    // three, and no more than four other characters) looks for the digits in the E.164 numbers and
    // for the text in the name, any other in name, company and e-mail. Every character stands for
    // itself and the letter case is ignored.
    static std::optional<supabase::Filter> searchFilter(const QString& search);

private:
    QCoro::Task<Contact> store(Form form) const;

    supabase::SupabaseClient* m_client;
};

}  // namespace zelmo
