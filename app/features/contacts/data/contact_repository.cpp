/*
 * Reads and writes contacts, their notes, their timeline and their Do Not Call state through the
 * Supabase client. Contacts are always selected with the same columns, so list, byId and store can
 * build them with the same fromMap. The filter's parts become query conditions, and the search
 * text is treated as either a number or words. save() tries the write first and looks for the
 * holder of a number only after a refusal. Errors pass through asAppFailure, except in tags(),
 * which answers with an empty list instead.
 */
#include "features/contacts/data/contact_repository.h"

#include "core/data/json_values.h"
#include "core/data/like_pattern.h"
#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "core/utils/phone/phone.h"
#include "features/contacts/domain/contact_phone_number.h"

#include "supabase/order_direction.h"

#include <algorithm>

namespace zelmo {
namespace {

const QString kContacts = QStringLiteral("contacts");
const QString kRowId = QStringLiteral("id");
const QString kDncReason = QStringLiteral("Marked do-not-call on the contact record");

// None for a text that is blank once trimmed, else the trimmed text.
Json blankToNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json(nullptr) : Json(trimmed.toStdString());
}

// The E.164 form of a typed number, or none when it cannot be dialled.
Json dialableOrNull(const QString& typed) { return textOrNull(ContactPhoneNumber::stored(typed)); }

Json userIdOf(supabase::SupabaseClient* client) { return textOrNull(client->auth().currentUserId()); }

// Rows whose column holds `text` anywhere, in any letter case, every character standing for itself.
supabase::Filter containing(const char* column, const QString& text) {
    return supabase::Filter::ilike(QString::fromLatin1(column), LikePattern::containing(text));
}

std::vector<Contact> contactsOf(const Json& rows) {
    std::vector<Contact> contacts;
    contacts.reserve(rows.size());
    for (const RowReader& row : RowReader::rows(rows, kContacts)) {
        contacts.push_back(Contact::fromMap(row.json()));
    }
    return contacts;
}

// Lets the three timeline sources share one loop: `make` turns a row into an entry, and the
// entries are added at the end, so the order of the calls is the order before sorting.
template <class Make>
void appendEntries(std::vector<TimelineEntry>& entries, const Json& rows, const QString& table, Make make) {
    for (const RowReader& row : RowReader::rows(rows, table)) {
        entries.push_back(make(row.json()));
    }
}

// The refusal of a primary number another contact holds, naming that contact when the user may read
// it; the server's own refusal when the lookup fails or finds nobody.
QCoro::Task<AppFailure> duplicateOf(supabase::SupabaseClient* client, QString e164, std::optional<QString> id, AppFailure refused) {
    try {
        // The chain works on a temporary builder, so its result is moved into a local that can
        // still take the condition below. The member_id condition limits the lookup to contacts
        // without a member.
        supabase::QueryBuilder read = std::move(client->from(kContacts)
                                                    .select(QStringLiteral("id, full_name"))
                                                    .eq(QStringLiteral("phone_primary_e164"), e164)
                                                    .is(QStringLiteral("member_id"), std::nullopt));
        // When an existing contact is being changed, its own row must not be named as the other
        // holder.
        if (id) {
            read.neq(kRowId, *id);
        }
        QCoro::Task<Json> holders = read.limit(1).execute();
        const Json rows = co_await std::move(holders);
        // At most one row comes back, so the loop returns on its first pass; with no row it falls
        // through to the original refusal.
        for (const RowReader& row : RowReader::rows(rows, kContacts)) {
            const QString name = row.text("full_name").value_or(QString()).trimmed();
            // A blank name gives "Another contact already has the number ...". The refusal's code
            // is kept, so callers that test the code see no difference.
            co_return AppFailure((name.isEmpty() ? QStringLiteral("Another contact") : name) +
                                     QStringLiteral(" already has the number ") + Phone::format(e164) + QLatin1Char('.'),
                                 refused.code());
        }
    } catch (...) {
        // Naming the holder is a courtesy: the refusal itself stands either way.
    }
    co_return refused;
}

}  // namespace

// Every coroutine below copies what it needs before its first suspension and never touches the
// repository afterwards: the provider replaces (and destroys) it on every backend change.

std::optional<supabase::Filter> ContactRepository::searchFilter(const QString& search) {
    using supabase::Filter;
    // A blank search returns none, and list() then adds no search condition at all.
    const QString text = search.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QString digits = Phone::digits(text);
    // Counts as a number with at least 3 digits and at most 4 other characters. "555-1234" has 7
    // digits in 8 characters and passes (7 >= 4); "Unit 204" has 3 in 8 and fails (3 < 4), so it
    // is searched as words.
    if (digits.size() >= 3 && digits.size() >= text.size() - 4) {
        // The name is matched here too, with the whole text, because a name like "Bay 204" (3
        // digits in 7 characters) also passes the test above.
        return Filter::anyOf({containing("phone_primary_e164", digits),
                              containing("phone_mobile_e164", digits),
                              containing("phone_alt_e164", digits),
                              containing("full_name", text)});
    }
    return Filter::anyOf({containing("full_name", text),
                          containing("company", text),
                          containing("email", text)});
}

// The conditions add up: a contact must match the status, the tag and the search where they are
// set, and an empty filter selects every contact. The filter is moved into the lambda because this
// function returns before the reading is done.
QCoro::Task<std::vector<Contact>> ContactRepository::list(ContactFilter filter) const {
    return asAppFailure([this, filter = std::move(filter)]() mutable -> QCoro::Task<std::vector<Contact>> {
        supabase::QueryBuilder query = m_client->from(kContacts).select(QString::fromLatin1(Contact::kSelect));
        if (filter.status) {
            query.eq(QStringLiteral("status"), filter.status->wire());
        }
        if (filter.tag) {
            query.contains(QStringLiteral("tags"), {*filter.tag});
        }
        if (const auto search = searchFilter(filter.search)) {
            query.filter(*search);
        }
        query.order(QStringLiteral("full_name"), supabase::ascending);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), kRowId);
        const Json rows = co_await std::move(read);
        co_return contactsOf(rows);
    });
}

QCoro::Task<QStringList> ContactRepository::tags() const {
    // One procedure answers with the distinct tags: a select of every contact's tags would stop at
    // the server's row cap and lose the tags of the contacts past it.
    QStringList tags;
    try {
        QCoro::Task<Json> call = m_client->rpc(QStringLiteral("contact_tags")).execute();
        const Json reply = co_await std::move(call);
        // Any other reply leaves the list empty, and entries that are not strings are passed over.
        if (reply.is_array()) {
            for (const Json& tag : reply) {
                if (tag.is_string()) {
                    tags.append(QString::fromStdString(tag.get<std::string>()));
                }
            }
        }
    } catch (...) {
        co_return QStringList();
    }
    // Sorting has to come first, as unique() drops only neighbouring duplicates: b, a, b becomes
    // a, b, b and then a, b. The order compares character codes, so capitals come before small
    // letters.
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    co_return tags;
}

QCoro::Task<std::optional<Contact>> ContactRepository::byId(QString id) const {
    return asAppFailure([this, id = std::move(id)]() mutable -> QCoro::Task<std::optional<Contact>> {
        QCoro::Task<Json> read =
            m_client->from(kContacts).select(QString::fromLatin1(Contact::kSelect)).eq(QStringLiteral("id"), id).maybeSingle();
        const Json row = co_await std::move(read);
        // No row with this id is an ordinary answer, not a failure: the contact may have been
        // deleted since it was selected.
        if (row.is_null()) {
            co_return std::nullopt;
        }
        co_return Contact::fromMap(row);
    });
}

// The note goes in under the id of the user signed in at that moment. The text is trimmed but not
// checked, so one made of spaces is sent as an empty text.
QCoro::Task<> ContactRepository::addNote(QString contactId, QString body) const {
    return asAppFailure([this, contactId = std::move(contactId), body = std::move(body)]() mutable -> QCoro::Task<> {
        Json row{{"contact_id", contactId.toStdString()},
                 {"user_id", userIdOf(m_client)},
                 {"body", body.trimmed().toStdString()}};
        QCoro::Task<Json> insert = m_client->from(QStringLiteral("contact_notes")).insert(std::move(row)).execute();
        co_await std::move(insert);
    });
}

// Merges three tables into one list, newest first. In the selects, a part such as
// `agent:profiles!call_logs_user_id_fkey(full_name)` fetches the name from the profile behind that
// foreign key and returns it under `agent`.
QCoro::Task<std::vector<TimelineEntry>> ContactRepository::timeline(QString contactId) const {
    return asAppFailure([this, contactId = std::move(contactId)]() mutable -> QCoro::Task<std::vector<TimelineEntry>> {
        // Started together; each read is on its way before the first is awaited.
        QCoro::Task<Json> calls = PagedReader::readAll(
            m_client->from(QStringLiteral("call_logs"))
                .select(QStringLiteral("id, direction, status, started_at, duration_seconds, disposition, notes, "
                                       "agent:profiles!call_logs_user_id_fkey(full_name)"))
                .eq(QStringLiteral("contact_id"), contactId)
                .order(QStringLiteral("started_at"), supabase::descending),
            kRowId);
        QCoro::Task<Json> messages = PagedReader::readAll(
            m_client->from(QStringLiteral("sms_logs"))
                .select(QStringLiteral("id, direction, body, status, created_at, agent:profiles!sms_logs_user_id_fkey(full_name)"))
                .eq(QStringLiteral("contact_id"), contactId)
                .order(QStringLiteral("created_at"), supabase::descending),
            kRowId);
        QCoro::Task<Json> notes = PagedReader::readAll(m_client->from(QStringLiteral("contact_notes"))
                                                           .select(QStringLiteral("id, body, created_at, author:profiles(full_name)"))
                                                           .eq(QStringLiteral("contact_id"), contactId)
                                                           .order(QStringLiteral("created_at"), supabase::descending),
                                                       kRowId);
        // A failure of any of the three reads fails the whole timeline, so a list with one kind of
        // entry missing is never returned as complete.
        const Json callRows = co_await std::move(calls);
        const Json messageRows = co_await std::move(messages);
        const Json noteRows = co_await std::move(notes);

        std::vector<TimelineEntry> entries;
        // The table names must match the reads above, and the columns each select asks for must
        // cover what its from... function takes from the row.
        appendEntries(entries, callRows, QStringLiteral("call_logs"), &TimelineEntry::fromCall);
        appendEntries(entries, messageRows, QStringLiteral("sms_logs"), &TimelineEntry::fromMessage);
        appendEntries(entries, noteRows, QStringLiteral("contact_notes"), &TimelineEntry::fromNote);
        // Stable, so items of the same moment keep calls before messages before notes.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TimelineEntry& a, const TimelineEntry& b) { return a.time > b.time; });
        co_return entries;
    });
}

// The client pointer is copied first, so the repository is not needed after a suspension. The
// lambda may capture by reference only because this function is a coroutine too: its frame keeps
// the contact, the flag and the pointer until the inner task has ended. Returning the task
// directly would leave those references dangling.
QCoro::Task<> ContactRepository::setDnc(Contact contact, bool on) const {
    supabase::SupabaseClient* const client = m_client;
    co_return co_await asAppFailure([&]() -> QCoro::Task<> {
        if (!on) {
            // Taking numbers off the list is the server's to do and to record: one procedure clears
            // the flag, sets the status to active and removes the contact's numbers together.
            QCoro::Task<Json> cleared =
                client->rpc(QStringLiteral("clear_contact_dnc"), Json{{"p_contact_id", contact.id.toStdString()}}).execute();
            co_await std::move(cleared);
            co_return;
        }
        // The contact is marked before its numbers are added, so if a number fails, the contact
        // already carries the flag and the status.
        Json values{{"is_dnc", true}, {"status", "dnc"}};
        QCoro::Task<Json> update = client->from(kContacts).update(std::move(values)).eq(QStringLiteral("id"), contact.id).execute();
        co_await std::move(update);
        // One number after the other, so a failure leaves a known prefix done.
        for (const QString& number : contact.e164Numbers()) {
            Json row{{"phone_number", number.toStdString()},
                     {"reason", kDncReason.toStdString()},
                     {"source", "manual"},
                     {"added_by", userIdOf(client)}};
            supabase::QueryBuilder write = client->from(QStringLiteral("dnc_list"));
            // A number that is already on the list has its row updated instead of being refused as
            // a duplicate, so repeating the action after a partial failure works.
            write.upsert(std::move(row), {.onConflict = {QStringLiteral("phone_number")}});
            QCoro::Task<Json> sent = write.execute();
            co_await std::move(sent);
        }
    });
}

// Wraps store() to turn the refusal of a duplicate number into a message that names its holder.
// Every other failure reaches the caller unchanged.
QCoro::Task<Contact> ContactRepository::save(Form form) const {
    supabase::SupabaseClient* client = m_client;
    // The number and the id are taken out here because the form is moved away two lines below,
    // while the lookup after a refusal still needs both.
    const Json primary = dialableOrNull(form.phonePrimary);
    const std::optional<QString> id = form.id;
    QCoro::Task<Contact> storing = store(std::move(form));
    std::optional<Contact> stored;
    std::exception_ptr failure;
    try {
        stored = co_await std::move(storing);
    } catch (...) {
        // The exception is kept for later because co_await is not allowed inside a catch block,
        // and the lookup has to wait for the server.
        failure = std::current_exception();
    }
    if (stored) {
        co_return std::move(*stored);
    }
    const AppFailure refused = AppFailure::from(failure);
    // 23505 is PostgreSQL's code for a broken unique constraint. Without a dialable primary number
    // there is nothing to look up, so the failure goes on as it is.
    if (refused.code() != QLatin1String("23505") || !primary.is_string()) {
        std::rethrow_exception(failure);
    }
    QCoro::Task<AppFailure> naming = duplicateOf(client, QString::fromStdString(primary.get<std::string>()), id, refused);
    const AppFailure named = co_await std::move(naming);
    throw named;
}

// Writes the whole form each time: a field left blank is sent as null, so on an update it clears
// the stored value. Phone numbers go in their dialable form, and one that cannot be dialled also
// becomes null.
QCoro::Task<Contact> ContactRepository::store(Form form) const {
    return asAppFailure([this, form = std::move(form)]() mutable -> QCoro::Task<Contact> {
        Json values{{"full_name", form.fullName.trimmed().toStdString()},
                    {"company", blankToNull(form.company)},
                    {"phone_primary", dialableOrNull(form.phonePrimary)},
                    {"phone_mobile", dialableOrNull(form.phoneMobile)},
                    {"phone_alt", dialableOrNull(form.phoneAlt)},
                    {"email", blankToNull(form.email)},
                    {"city", blankToNull(form.city)},
                    {"state", blankToNull(form.state)},
                    {"zip", blankToNull(form.zip)},
                    {"source", blankToNull(form.source)},
                    {"tags", Json::array()},
                    {"status", form.status.wire().toStdString()},
                    {"assigned_user_id", textOrNull(form.assignedUserId)}};
        // The array replaces the stored tags as a whole; a form without tags sends an empty array
        // and so removes them.
        for (const QString& tag : form.tags) {
            values["tags"].push_back(tag.toStdString());
        }
        supabase::QueryBuilder write = m_client->from(kContacts);
        // The id alone decides between changing a contact and creating one, so a form for an
        // existing contact must carry it.
        if (form.id) {
            write.update(std::move(values)).eq(QStringLiteral("id"), *form.id);
        } else {
            write.insert(std::move(values));
        }
        // The written row is asked for in the same request, so the returned contact holds what the
        // server stored, including an id for a new one, and no second read is needed.
        QCoro::Task<Json> stored = write.select(QString::fromLatin1(Contact::kSelect)).single();
        const Json row = co_await std::move(stored);
        co_return Contact::fromMap(row);
    });
}

}  // namespace zelmo
