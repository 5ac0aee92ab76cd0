/*
 * Writes the messaging demo into the database once. run() returns early when the step's marker row
 * exists; otherwise it looks up the accounts, contacts and bookings, has MessagingDemoPlan build
 * the rows, uploads the attachment files over HTTP, and then inserts everything in one transaction
 * with the change feed paused. Lookups and uploads come before the transaction, so it spans
 * database statements only and is never held open across a co_await. The marker is part of that
 * transaction, so it is committed together with the rows it stands for.
 */
#include "messaging_seed.h"

#include "bulk_insert.h"
#include "change_feed_pause.h"
#include "messaging_demo_plan.h"
#include "telephony_sim/audio/seeded_random.h"

#include <stdexcept>

namespace zelmo::seed {
namespace {

// Changing it changes every generated row; existing databases keep what they have.
const QByteArray kSeed = QByteArrayLiteral("zelmo-demo-messaging-1");

const char* const kAgentLine = "+12125550111";
const char* const kSupervisorLine = "+12125550110";
// The one line whose conversations have different holders: Olga's belongs to the admin, the
// stranger's to the agent.
const char* const kSharedLine = "+12125550100";

// The conversations: a demo contact of seed.sql (or a stranger's number), our line, its holder's
// e-mail and the unread count, in the order of MessagingDemoPlan's script.
const struct {
    // A leading '+' marks a stranger's number, used as it stands and without a contact. Anything
    // else must equal the full_name of a contact whose source is 'demo'.
    const char* contact;
    const char* ourNumber;
    const char* holder;
    // Kept by hand in step with the script: Ada's 2, Rita's 3, Olga's 2 and the stranger's 4 are
    // the inbound messages that close their conversations.
    int unread;
} kParties[] = {
    {"Ada Answers", kAgentLine, "agent@zelmo.local", 2},
    {"Ben Busy", kAgentLine, "agent@zelmo.local", 0},
    {"Nora Noanswer", kAgentLine, "agent@zelmo.local", 1},
    {"Dan Donotcall", kAgentLine, "agent@zelmo.local", 0},
    {"Hank Hangsup", kSupervisorLine, "super-admin@zelmo.local", 0},
    {"Rita Rejects", kSupervisorLine, "super-admin@zelmo.local", 3},
    {"Olga Outbound", kSharedLine, "admin@zelmo.local", 2},
    {"+12125550199", kSharedLine, "agent@zelmo.local", 4},
};
// This contact's conversation ends with "STOP" in the script, so run() sets the matching opt-out
// flag; the name must equal the one in kParties.
const char* const kOptedOut = "Hank Hangsup";

// A file attached to the ready confirmation e-mail: its name as picked and as stored, and its text.
const struct {
    const char* fileName;
    const char* storedName;
    const char* mimeType;
    // Read up to the first zero byte when it is turned into a QByteArray, so it can hold text but
    // no binary content with zeros in it.
    const char* text;
} kAttachments[] = {
    {"Directions to the office.pdf", "Directions_to_the_office.pdf", "application/pdf",
     "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
     "trailer << /Root 1 0 R >>\n%%EOF\n"},
    {"What to bring \u2013 checklist.txt", "What_to_bring___checklist.txt", "text/plain",
     "Photo ID\nRecent utility bill\nList of questions\n"},
};

bool alreadySeeded(gateway::PgConnection& db) {
    return db.exec(QStringLiteral("select 1 from zelmo_meta.demo_seed where step = 'messaging'")).rows() > 0;
}

// Gives the first column of the first row, or an empty string when nothing matches. `sql` needs
// one %1, which is replaced by the parameter's placeholder; the key itself travels in `params`.
QString lookUp(gateway::PgConnection& db, const char* sql, const QString& key) {
    gateway::SqlParams params;
    const QString value = params.add(key);
    const gateway::PgResult row = db.exec(QString::fromLatin1(sql).arg(value), params);
    return row.rows() == 0 ? QString() : row.text(0, 0);
}

// Resolves kParties against the database, keeping its order, because a position in this list is
// the conversation number of the script.
QList<MessagingDemoParty> parties(gateway::PgConnection& db) {
    QList<MessagingDemoParty> list;
    for (const auto& party : kParties) {
        const QString name = QString::fromUtf8(party.contact);
        const bool stranger = name.startsWith(QLatin1Char('+'));
        const QString contactId =
            stranger ? QString() : lookUp(db, "select id from public.contacts where full_name = %1 and source = 'demo'", name);
        const QString number =
            stranger ? name : lookUp(db, "select phone_primary_e164 from public.contacts where id = %1::uuid", contactId);
        const QString holder = lookUp(db, "select id from public.profiles where email = %1", QString::fromLatin1(party.holder));
        // A stranger may lack a contact, but each conversation needs a holder. run() calls this
        // before it uploads or writes anything, so throwing here leaves nothing behind.
        if ((!stranger && contactId.isEmpty()) || holder.isEmpty()) {
            throw std::runtime_error("the demo contacts and accounts of backend/run's seed are missing (run backend/run start)");
        }
        list.append({QString::fromLatin1(party.ourNumber), number, contactId, holder, party.unread});
    }
    return list;
}

// Gives at most six bookings, leaving out those whose e-mail is null or empty, as the log needs a
// recipient. Fewer are fine: the plan goes round the list again, and falls back to the tester's
// address when it is empty.
QList<MessagingDemoBooking> confirmedBookings(gateway::PgConnection& db) {
    const gateway::PgResult rows = db.exec(QStringLiteral(
        "select id, reference, email from public.bookings where booking_status = 'confirmed' and coalesce(email, '') <> '' "
        "order by confirmed_at desc, id limit 6"));
    QList<MessagingDemoBooking> bookings;
    for (int i = 0; i < rows.rows(); ++i) {
        bookings.append({rows.text(i, 0), rows.text(i, 1), rows.text(i, 2)});
    }
    return bookings;
}

// Stores the attachments of the ready confirmation e-mail (the first category's, by the bookings
// step) and gives their rows; none when there is no such template.
QCoro::Task<Json> storeAttachments(gateway::PgConnection& db, SeedHttp& http, const StorageAccess& storage, const QDateTime& now) {
    // Takes an active template with a subject and body that are not blank. The inner select adds
    // the super admin's id for created_by; parties() has already thrown if that account is
    // missing.
    const gateway::PgResult ready = db.exec(QStringLiteral(
        "select t.id, (select id from public.profiles where email = 'super-admin@zelmo.local') from public.email_templates t "
        "join public.booking_categories c on c.id = t.category_id "
        "where t.is_active and btrim(t.subject) <> '' and btrim(t.body_html) <> '' order by c.sort_order desc, c.name desc limit 1"));
    Json rows = Json::array();
    if (ready.rows() == 0) {
        co_return rows;
    }
    const QString templateId = ready.text(0, 0);
    // Goes up by one per file, so two files get different paths even with equal stored names.
    qint64 stamp = now.toMSecsSinceEpoch();
    for (const auto& file : kAttachments) {
        const QString path = QStringLiteral("%1/%2_%3").arg(templateId).arg(stamp++).arg(QLatin1String(file.storedName));
        const QByteArray bytes(file.text);
        // Appending to the existing path keeps any prefix the backend address has.
        QUrl url = storage.backend;
        url.setPath(url.path() + QStringLiteral("/storage/v1/object/email-attachments/") + path);
        SeedHttp::Headers headers{{QByteArrayLiteral("apikey"), storage.serviceKey},
                                  {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + storage.serviceKey},
                                  {QByteArrayLiteral("Content-Type"), QByteArray(file.mimeType)},
                                  {QByteArrayLiteral("x-upsert"), QByteArrayLiteral("true")}};
        // Each upload is awaited before its row is added and the next file starts, so a row exists
        // only for a file whose request has finished.
        QCoro::Task<QByteArray> upload = http.post(url, std::move(headers), bytes);
        co_await std::move(upload);
        rows.push_back(Json{{"template_id", templateId.toStdString()},
                            {"file_name", file.fileName},
                            {"file_path", path.toStdString()},
                            {"file_size", bytes.size()},
                            {"mime_type", file.mimeType},
                            {"created_by", ready.text(0, 1).toStdString()}});
    }
    co_return rows;
}

// The names must match the keys of the rows made in storeAttachments.
const QStringList& attachmentColumns() {
    static const QStringList columns{"template_id uuid", "file_name text", "file_path text", "file_size bigint", "mime_type text",
                                     "created_by uuid"};
    return columns;
}

}  // namespace

QCoro::Task<MessagingOutcome> MessagingSeed::run(gateway::PgConnection& db, SeedHttp& http, StorageAccess storage, QDateTime now) {
    if (alreadySeeded(db)) {
        co_return MessagingOutcome{};
    }
    telsim::SeededRandom random(kSeed);
    // The two lookups only read, so it does not matter which of the arguments is evaluated first.
    const MessagingDemoPlan plan =
        MessagingDemoPlan::make(random, parties(db), confirmedBookings(db), QStringLiteral("super-admin@zelmo.local"), now);
    QCoro::Task<Json> storing = storeAttachments(db, http, storage, now);
    const Json attachments = co_await std::move(storing);

    MessagingOutcome outcome;
    outcome.added = true;
    db.exec(QStringLiteral("begin"));
    // Lists the tables written below, contacts included because of the opt-out update. A table
    // added to this step belongs here too.
    ChangeFeedPause feed(db, {QStringLiteral("contacts"), QStringLiteral("sms_threads"), QStringLiteral("sms_logs"),
                              QStringLiteral("email_logs"), QStringLiteral("email_attachments")});
    gateway::SqlParams params;
    const QString optedOut = params.add(QString::fromLatin1(kOptedOut));
    db.exec(QStringLiteral("update public.contacts set sms_opted_out = true where full_name = %1 and source = 'demo'").arg(optedOut),
            params);
    // Conversations go in before the messages, whose thread_id points to them.
    outcome.threads = bulkInsert(db, QStringLiteral("public.sms_threads"), MessagingDemoPlan::threadColumns(), plan.threads);
    outcome.messages = bulkInsert(db, QStringLiteral("public.sms_logs"), MessagingDemoPlan::messageColumns(), plan.messages);
    bulkInsert(db, QStringLiteral("public.email_logs"), MessagingDemoPlan::emailLogColumns(), plan.emailLogs);
    outcome.attachments = bulkInsert(db, QStringLiteral("public.email_attachments"), attachmentColumns(), attachments);
    db.exec(QStringLiteral("insert into zelmo_meta.demo_seed (step) values ('messaging')"));
    // Resumed before the commit, so the pause begins and ends inside the transaction.
    feed.resume();
    db.exec(QStringLiteral("commit"));
    co_return outcome;
}

}  // namespace zelmo::seed
