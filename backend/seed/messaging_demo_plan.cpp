/*
 * Builds the rows of the SMS and e-mail log demo in memory, without touching a database. make()
 * walks a fixed script whose lines name their conversation by number, joins each line with the
 * party of that number, and dates it backwards from `now`. Conversation rows follow the messages,
 * because their time and preview are copied from the newest unscheduled one. The e-mail log comes
 * last, from a table of delivery results spread over the given bookings. Ids are drawn from the
 * caller's generator, so an equal seed and an unchanged script give equal ids, while the times
 * move with `now`.
 */
#include "messaging_demo_plan.h"

#include "telephony_sim/audio/seeded_random.h"

#include <array>
#include <stdexcept>

namespace zelmo::seed {
namespace {

// One message of the script: its conversation, direction, state, segments as billed, text, the
// provider's reason when it failed, and whether it carries a picture. In order, oldest first.
struct Line {
    // Used unchecked as an index into the parties, kLastMinutesAgo and the per-conversation arrays
    // of make(), so it must stay between 0 and kThreads - 1.
    int thread;
    bool inbound;
    // Decides which of cost, sent_at, delivered_at and provider_message_id the row gets; see
    // messageRow.
    const char* status;
    // Set by hand, not computed from the text, so it must be corrected along with the body. A text
    // with characters outside the GSM alphabet fits 70 UTF-16 units in one segment, or 67 in each
    // part of a split one: the first Cyrillic message has 108 units and so counts 2.
    int segments;
    const char* body;
    // Set on the 'rejected' and 'delivery_failed' lines, null on the others.
    const char* error;
    bool media;
};

// Order matters within a conversation, since make() gives each next line a later time. It also
// matters overall: ids are drawn and provider ids numbered in this order, so a line put in the
// middle changes those of the lines after it.
constexpr Line kScript[] = {
    {0, false, "delivered", 1, "Hi Ada, this is Sam from Zelmo. Thanks for your call earlier, is now a good time to go over the appointment?", nullptr, false},
    {0, true, "delivered", 1, "Yes, go ahead.", nullptr, false},
    {0, false, "delivered", 2, "Hi Ada, thanks for your time on the phone today. As promised, here are the details: the visit takes about forty minutes, parking is free behind the building, and you can bring a friend along.", nullptr, false},
    {0, true, "delivered", 1, "Great. Can I bring my husband?", nullptr, false},
    {0, false, "delivered", 1, "Of course, the more the merrier.", nullptr, false},
    {0, false, "delivered", 3, "Hi Ada, a quick summary before Friday. 1) Arrive ten minutes early so we can start on time. 2) Bring a photo ID and any paperwork you would like us to look at. 3) The office is on the second floor; the lift is to the left of reception. 4) If you need to change the time, reply to this message or call us on this number and we will find another slot that suits you.", nullptr, false},
    {0, false, "sent", 1, "Here is the map of the office.", nullptr, true},
    {0, true, "delivered", 1, "Got it, thanks!", nullptr, false},
    {0, true, "delivered", 1, "One more question: is there a lift?", nullptr, false},
    {1, false, "delivered", 2, "Здравствуйте, Бен! Спасибо за звонок. Мы ждём вас в пятницу в 15:00 — адрес пришлём отдельным сообщением. 😊", nullptr, false},
    {1, true, "delivered", 1, "Добрый день! Да, пятница подходит.", nullptr, false},
    {1, false, "delivered", 1, "Отлично! До встречи в пятницу 👍", nullptr, false},
    {1, true, "delivered", 1, "Perfect, thank you 🙏 See you Friday", nullptr, false},
    {1, false, "delivered", 1, "Café au lait on us when you arrive ☕", nullptr, false},
    {1, false, "sending", 1, "Reminder: your appointment is tomorrow at 3 PM.", nullptr, false},
    {2, false, "delivery_failed", 1, "Hi Nora, we tried to call you today. When is a good time?", "Delivery failed: handset unreachable (carrier error 30003)", false},
    {2, false, "delivered", 1, "Hi Nora, we tried to call you today. When is a good time?", nullptr, false},
    {2, true, "delivered", 1, "After 6 pm works best for me.", nullptr, false},
    {2, false, "delivered", 1, "Noted, we will call you at 6:15 pm tomorrow.", nullptr, false},
    {2, true, "delivered", 1, "Thanks", nullptr, false},
    {2, false, "queued", 1, "Calling you in 15 minutes.", nullptr, false},
    {2, false, "scheduled", 1, "Good evening Nora, calling you now as agreed.", nullptr, false},
    {2, false, "scheduled", 1, "Hi Nora, just checking you received our e-mail with the details.", nullptr, false},
    {3, false, "delivered", 1, "Hi Dan, following up on your enquiry about home insulation.", nullptr, false},
    {3, true, "delivered", 1, "Who gave you my number?", nullptr, false},
    {3, false, "delivered", 1, "You filled in our form at the home expo. Happy to answer any question.", nullptr, false},
    {3, true, "delivered", 1, "Please stop calling me.", nullptr, false},
    {3, false, "delivered", 1, "Understood, we have added you to our do-not-call list. Sorry for the trouble.", nullptr, false},
    {3, false, "rejected", 1, "Hi Dan, our spring offer ends Friday.", "Message rejected by the carrier: suspected spam (40002)", false},
    {4, false, "delivered", 1, "Hi Hank, thanks for visiting our stand at the expo! Can we book you in for a free consultation?", nullptr, false},
    {4, true, "delivered", 1, "Maybe later.", nullptr, false},
    {4, false, "delivered", 1, "No problem. Our spring offer saves you 10% this month.", nullptr, false},
    {4, true, "delivered", 1, "STOP", nullptr, false},
    {5, false, "rejected", 1, "Hi Rita, your booking is confirmed for Monday 10 AM.", "Invalid destination number (40310)", false},
    {5, false, "delivery_failed", 1, "Hi Rita, your booking is confirmed for Monday 10 AM.", "Message expired before delivery (30008)", false},
    {5, false, "delivered", 1, "Hi Rita, your booking is confirmed for Monday 10 AM.", nullptr, false},
    {5, true, "delivered", 1, "Thanks! Can we move it to 11?", nullptr, false},
    {5, false, "delivered", 1, "Done, Monday 11 AM it is.", nullptr, false},
    {5, true, "delivered", 1, "Also, is parking free?", nullptr, false},
    {5, true, "delivered", 1, "Hello?", nullptr, false},
    {5, true, "delivered", 1, "Never mind, found it on your website.", nullptr, false},
    {6, false, "delivered", 1, "Hello Olga, this is the Zelmo office. Your documents are ready for collection.", nullptr, false},
    {6, true, "delivered", 1, "Wonderful, I'll come by on Thursday.", nullptr, false},
    {6, false, "delivered", 1, "See you Thursday. We are open 9 to 5.", nullptr, false},
    {6, true, "delivered", 1, "Is the entrance on Main Street?", nullptr, false},
    {6, false, "delivered", 1, "Yes, next to the bakery.", nullptr, false},
    {6, false, "sent", 1, "Reminder: bring your ID when you collect the documents.", nullptr, false},
    {6, true, "delivered", 1, "Will do.", nullptr, false},
    {6, true, "delivered", 1, "Can my daughter collect them instead?", nullptr, false},
    {7, true, "delivered", 1, "Hi, I got a missed call from this number. Who is this?", nullptr, false},
    {7, false, "delivered", 1, "Hello, this is Zelmo Call Center. We called about your recent enquiry.", nullptr, false},
    {7, true, "delivered", 1, "I never made an enquiry.", nullptr, false},
    {7, false, "delivered", 1, "Sorry about that. We will take your number off our list.", nullptr, false},
    {7, true, "delivered", 1, "Please remove my number.", nullptr, false},
    {7, true, "delivered", 1, "<b>Hello</b> <img src=x onerror=alert(1)>", nullptr, false},
    {7, true, "delivered", 1, "Are you there?", nullptr, false},
    {7, true, "delivered", 1, "Thanks 👍", nullptr, false},
};

// Minutes before now of each conversation's last message, and between its messages.
constexpr std::array<int, MessagingDemoPlan::kThreads> kLastMinutesAgo{25, 180, 60, 14400, 2880, 45, 300, 8};
// The last line of a conversation keeps its place when lines are added; the earlier ones move back
// by this much for each.
constexpr int kGapMinutes = 17;
// Price of one segment, charged in both directions: the three-segment summary to Ada costs 3 *
// 0.004 = 0.012.
constexpr double kSegmentCost = 0.004;

// Converting to UTC first makes the text end in "Z", so a timestamptz column reads the same moment
// whatever the session's time zone. Qt::ISODate leaves out the milliseconds.
std::string iso(const QDateTime& at) {
    return at.toUTC().toString(Qt::ISODate).toStdString();
}

// An empty id has to become null, because PostgreSQL refuses an empty string as a uuid.
Json orNull(const QString& text) {
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

// Tells whether an outbound message counts as sent, which gives it a cost and a sent_at.
// 'delivery_failed' counts because it failed after sending; 'rejected', 'queued', 'scheduled' and
// 'sending' do not.
bool reachedProvider(const std::string& status) {
    return status == "sent" || status == "delivered" || status == "delivery_failed";
}

// Turns one script line into an sms_logs row. `at` is the creation time from which the other times
// are derived, and `index` numbers the provider id. scheduled_for is left null here; make() fills
// it for scheduled lines.
Json messageRow(telsim::SeededRandom& random, const Line& line, const std::string& threadId, const MessagingDemoParty& party,
                const QDateTime& at, int index) {
    const std::string status = line.status;
    // Inbound messages are billed whatever their status. A 'rejected' line gets neither a cost nor
    // a provider id.
    const bool billed = line.inbound || reachedProvider(status);
    // Draws one uuid per row. The direction swaps the two numbers and leaves user_id null on
    // inbound rows, as no user sent them. An outbound 'delivered' message created at 10:00:00 is
    // sent at 10:00:02 and delivered at 10:00:06; an inbound one is delivered at 10:00:00 and has
    // no sent_at.
    return Json{{"id", random.uuid().toStdString()},
             {"thread_id", threadId},
             {"contact_id", orNull(party.contactId)},
             {"user_id", line.inbound ? Json(nullptr) : orNull(party.holderId)},
             {"direction", line.inbound ? "inbound" : "outbound"},
             {"from_number", (line.inbound ? party.contactNumber : party.ourNumber).toStdString()},
             {"to_number", (line.inbound ? party.ourNumber : party.contactNumber).toStdString()},
             {"body", line.body},
             {"media_urls", line.media ? Json::array({"https://media.zelmo.local/demo/office-map.png"}) : Json::array()},
             {"status", status},
             {"error_message", line.error ? Json(line.error) : Json(nullptr)},
             {"segments", line.segments},
             {"cost", billed ? Json(kSegmentCost * line.segments) : Json(nullptr)},
             {"scheduled_for", nullptr},
             {"sent_at", !line.inbound && reachedProvider(status) ? Json(iso(at.addSecs(2))) : Json(nullptr)},
             {"delivered_at", status == "delivered" ? Json(iso(at.addSecs(line.inbound ? 0 : 6))) : Json(nullptr)},
             // A message still 'sending' was taken by the provider and waits for its events; one
             // without a provider id would read as cut off by a stop and end 'delivery_failed'.
             {"provider_message_id", billed || status == "sending" ? Json("demo-sms-" + std::to_string(index)) : Json(nullptr)},
             {"created_at", iso(at)}};
}

}  // namespace

// Runs through the script twice: first to count the lines of each conversation, then to build the
// rows, since a message's age depends on how many lines still follow it.
MessagingDemoPlan MessagingDemoPlan::make(telsim::SeededRandom& random, const QList<MessagingDemoParty>& parties,
                                          const QList<MessagingDemoBooking>& bookings, const QString& tester,
                                          const QDateTime& now) {
    // Checked before anything is indexed, as the loops below read parties[0] to parties[kThreads -
    // 1] without further checks.
    if (parties.size() != kThreads) {
        throw std::invalid_argument("the messaging demo needs eight conversations");
    }
    MessagingDemoPlan plan;
    // Lines not yet placed, per conversation; the second pass counts them down to zero.
    std::array<int, kThreads> remaining{};
    for (const Line& line : kScript) {
        ++remaining[size_t(line.thread)];
    }
    std::array<std::string, kThreads> threadIds;
    std::array<Json, kThreads> last;  // each conversation's newest message that went out or came in
    // The conversation ids are drawn before any message id, both because the messages refer to
    // them and because the order of draws fixes which id each row gets.
    for (int t = 0; t < kThreads; ++t) {
        threadIds[size_t(t)] = random.uuid().toStdString();
    }
    // Scheduled messages so far, over all conversations; it spaces out their times.
    int scheduled = 0;
    int index = 0;
    for (const Line& line : kScript) {
        const size_t t = size_t(line.thread);
        // The decrement comes first, so the last line gets exactly kLastMinutesAgo. Conversation 0
        // has nine lines: the first is 25 + 17 * 8 = 161 minutes old, the last 25.
        const int minutesAgo = kLastMinutesAgo[t] + kGapMinutes * --remaining[t];
        Json row = messageRow(random, line, threadIds[t], parties[line.thread], now.addSecs(-60L * minutesAgo), ++index);
        // Scheduled messages still use up a slot in the countdown, but their slot time is
        // replaced. Nora's two therefore leave her 'queued' message, the newest one shown, at 60 +
        // 17 * 2 = 94 minutes ago.
        if (row["status"] == "scheduled") {
            // Written 30 minutes ago for the first and 20 for the second. A fourth scheduled line
            // would get the time `now` itself, and a fifth one in the future.
            row["created_at"] = iso(now.addSecs(-600L * (3 - scheduled)));
            // Due in one day, then in three. The counter goes up here, after the line above has
            // used it, so both times of a row come from the same number.
            row["scheduled_for"] = iso(now.addDays(1 + 2 * scheduled++));
        } else {
            // Overwritten by each later line, so the newest one remains. 'queued' and 'sending'
            // messages count too; a message due in the future must not become the conversation's
            // latest activity.
            last[t] = row;
        }
        // The row is given away here, so the copy kept in `last` has to be taken before.
        plan.messages.push_back(std::move(row));
    }
    for (int t = 0; t < kThreads; ++t) {
        const MessagingDemoParty& party = parties[t];
        // The time and preview come from the kept row, so each conversation needs at least one
        // unscheduled line.
        plan.threads.push_back(Json{{"id", threadIds[size_t(t)]},
                                    {"our_number", party.ourNumber.toStdString()},
                                    {"contact_number", party.contactNumber.toStdString()},
                                    {"contact_id", orNull(party.contactId)},
                                    {"assigned_user_id", orNull(party.holderId)},
                                    {"unread_count", party.unread},
                                    {"last_message_at", last[size_t(t)]["created_at"]},
                                    {"last_message_preview", last[size_t(t)]["body"]}});
    }

    // The e-mail log: confirmations sent, refused and retried, and one test e-mail.
    const struct {
        const char* status;
        int attempt;
        const char* error;
    } deliveries[] = {
        {"sent", 1, nullptr},
        {"failed", 1, "smtp://127.0.0.1: 550 5.1.1 Recipient address rejected: no such mailbox"},
        {"sent", 1, nullptr},
        {"failed", 1, "smtp://127.0.0.1: could not connect (Connection refused)"},
        {"sent", 2, nullptr},
        {"sent", 1, nullptr},
        {"sent", 1, nullptr},
        {"failed", 1, "smtp://127.0.0.1: 421 4.7.0 Too many connections, try again later"},
        {"sent", 2, nullptr},
    };
    // Starts before the first booking, as the first delivery, a first attempt, moves it on to 0.
    int b = -1;
    // The nine deliveries use booking positions 0, 1, 2, 3, 3, 4, 5, 6, 6. The position wraps at
    // the end of the list: with six bookings, 6 becomes 0 again. The table must begin with a first
    // attempt, or the position would be -1.
    for (const auto& delivery : deliveries) {
        // A second attempt is for the booking whose first attempt comes just before it.
        b = delivery.attempt == 1 ? b + 1 : b;
        const QDateTime at = now.addSecs(-3600L * (2 + 5 * int(plan.emailLogs.size())));
        // Without bookings the entries are still made, with a null booking_id and the tester as
        // recipient; this also keeps the remainder below from dividing by zero.
        const bool booked = !bookings.isEmpty();
        const MessagingDemoBooking booking = booked ? bookings[b % bookings.size()] : MessagingDemoBooking{};
        plan.emailLogs.push_back(Json{{"booking_id", orNull(booking.id)},
                                      {"recipient", (booked ? booking.email : tester).toStdString()},
                                      {"subject", "Your appointment is confirmed (" + booking.reference.toStdString() + ")"},
                                      {"status", delivery.status},
                                      {"error_message", delivery.error ? Json(delivery.error) : Json(nullptr)},
                                      {"attempt", delivery.attempt},
                                      {"sent_at", delivery.error ? Json(nullptr) : Json(iso(at.addSecs(3)))},
                                      {"created_at", iso(at)}});
    }
    // Kept out of the table because it belongs to no booking. At half an hour old it is the newest
    // entry, as the table starts two hours back.
    plan.emailLogs.push_back(Json{{"booking_id", nullptr},
                                  {"recipient", tester.toStdString()},
                                  {"subject", "Test email from Zelmo"},
                                  {"status", "sent"},
                                  {"error_message", nullptr},
                                  {"attempt", 1},
                                  {"sent_at", iso(now.addSecs(-1800 + 2))},
                                  {"created_at", iso(now.addSecs(-1800))}});
    return plan;
}

// Each entry is a column name and its SQL type. The names must match the keys of the rows built in
// make(), so a column is added or renamed in both places.
const QStringList& MessagingDemoPlan::threadColumns() {
    static const QStringList columns{"id uuid", "our_number text", "contact_number text", "contact_id uuid", "assigned_user_id uuid",
                                     "unread_count integer", "last_message_at timestamptz", "last_message_preview text"};
    return columns;
}

// Matches the keys set in messageRow; media_urls is jsonb because the row holds an array, empty
// for messages without a picture.
const QStringList& MessagingDemoPlan::messageColumns() {
    static const QStringList columns{"id uuid", "thread_id uuid", "contact_id uuid", "user_id uuid", "direction text",
                                     "from_number text", "to_number text", "body text", "media_urls jsonb", "status text",
                                     "error_message text", "segments integer", "cost numeric", "scheduled_for timestamptz",
                                     "sent_at timestamptz", "delivered_at timestamptz", "provider_message_id text",
                                     "created_at timestamptz"};
    return columns;
}

// There is no id column here, and the rows carry none, unlike conversations and messages, whose
// ids are drawn in advance.
const QStringList& MessagingDemoPlan::emailLogColumns() {
    static const QStringList columns{"booking_id uuid", "recipient text", "subject text", "status text", "error_message text",
                                     "attempt integer", "sent_at timestamptz", "created_at timestamptz"};
    return columns;
}

}  // namespace zelmo::seed
