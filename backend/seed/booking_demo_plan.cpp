/*
 * Builds the demo rows in memory and leaves the inserting to the caller. The loop index drives
 * nearly everything: its remainder by each table's size picks the stage, names and other fields,
 * and only the booking ids come from the random source. Each booking has a Timeline that appends
 * to the shared history array and moves its own clock forward, and the booking row then takes its
 * closing stamps from that clock. The templates follow after the loop and depend on the order of
 * the categories.
 */
#include "booking_demo_plan.h"

#include "booking_seed_catalog.h"
#include "telephony_sim/audio/seeded_random.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace zelmo::seed {
namespace {

// The index modulo 7 picks the stage, so the 42 bookings give six of each. The names are compared
// as text further down, so a renamed stage must change there too.
constexpr std::array<const char*, 7> kStages{"pending", "calling", "voice_mail", "hangup", "confirmed", "rejected", "returned"};
constexpr std::array<const char*, 14> kFirstNames{"Corwin", "Maribel", "Teodoro", "Liesl",  "Anselm", "Priya",  "Dorian",
                                                  "Yolanda", "Kwame",  "Elspeth", "Rafael", "Noemi",  "Tobias", "Imelda"};
// Stepping by 5 through twelve names visits all of them before repeating. Paired with the fourteen
// first names the combination repeats only after 84 bookings, so 42 bookings get 42 different
// names and e-mail addresses.
constexpr std::array<const char*, 12> kLastNames{"Halvey", "Quintero", "Ashdown", "Marchetti", "Okafor", "Lindqvist",
                                                 "Bautista", "Greaves", "Nakamura", "Ferreira", "Whitcombe", "Delgado"};
constexpr std::array<const char*, 4> kZones{"PST", "EST", "CST", "MST"};
constexpr std::array<const char*, 4> kCivil{"Married", "Single", "Widowed", "Divorced"};
// The repeated entry is a weight: two bookings in five get it.
constexpr std::array<const char*, 5> kCountries{"US", "US", "CA", "PH", "AU"};
// The empty entry here and in the next table becomes a JSON null through orNull, so some bookings
// have no source or dialer.
constexpr std::array<const char*, 3> kSources{"Spring Home Expo 2026", "Web Inquiries March", ""};
constexpr std::array<const char*, 3> kDialers{"MC", "VD", ""};
constexpr std::array<const char*, 3> kReturnNotes{"The number is missing a digit; check it with the client.",
                                                  "Schedule date is a holiday, pick another day.",
                                                  "E-mail bounced, confirm the address."};
constexpr std::array<const char*, 3> kRejections{"Client is outside the service area.", "Duplicate of an earlier booking.",
                                                 "Client asked not to be booked."};
// E-mail and SMS channel states of the confirmed bookings, in turn.
constexpr std::array<std::array<const char*, 2>, 6> kChannels{{{"sent", "sent"},
                                                               {"sent", "failed"},
                                                               {"failed", "not_sent"},
                                                               {"not_sent", "not_sent"},
                                                               {"sent", "sent"},
                                                               {"failed", "failed"}}};

// Converting to UTC first makes the text end in Z, so the database reads the same instant whatever
// its session time zone.
std::string iso(const QDateTime& at) {
    return at.toUTC().toString(Qt::ISODate).toStdString();
}

Json orNull(const char* text) {
    return *text ? Json(text) : Json(nullptr);
}

// Placeholder keys of a template body in order of first appearance.
Json placeholders(const QString& body) {
    // Spaces inside the braces are allowed and left out of the key: "{{ agent }}" gives "agent". A
    // key with a hyphen or a dot does not match.
    static const QRegularExpression pattern(QStringLiteral("\\{\\{\\s*([a-zA-Z0-9_]+)\\s*\\}\\}"));
    QStringList keys;
    for (auto it = pattern.globalMatch(body); it.hasNext();) {
        const QString key = it.next().captured(1);
        if (!keys.contains(key)) {
            keys << key;
        }
    }
    // Starts as an array so that a body without placeholders is stored as [] and not as null.
    Json list = Json::array();
    for (const QString& key : keys) {
        list.push_back(key.toStdString());
    }
    return list;
}

// Builds one booking's history as it goes: each step a history row, an hour or two after the last.
class Timeline {
public:
    // Keeps a reference to the caller's array, which must outlive this object.
    Timeline(Json& rows, std::string bookingId, QDateTime at) : m_rows(rows), m_id(std::move(bookingId)), m_at(std::move(at)) {}

    // Nothing checks `from` against the stage of the step before; the caller has to pass a
    // matching chain.
    void step(const Json& from, const char* to, const Json& note, const QString& by, int hoursLater) {
        // The clock moves before the row is written, so zero hours stamps the start time itself,
        // and at() afterwards gives the time of the latest step.
        m_at = m_at.addSecs(3600L * hoursLater);
        m_rows.push_back(Json{{"booking_id", m_id}, {"from_status", from}, {"to_status", to}, {"note", note},
                              {"changed_by", by.toStdString()}, {"created_at", iso(m_at)}});
    }
    const QDateTime& at() const { return m_at; }

private:
    Json& m_rows;
    std::string m_id;
    QDateTime m_at;
};

// The template pages' demo: the first category's e-mail is ready to send, the second's lacks its body,
// the third's is switched off (and the past category has none); the first two categories have their
// confirmation text, beside a reminder, a follow-up, a retired confirmation and an offer that does
// not say how to opt out.
void addTemplates(BookingDemoPlan& plan, const QList<BookingDemoCategory>& categories) {
    const QString emailBody = QStringLiteral(
        "<p>Dear {{first_name}},</p>"
        "<p>Your <b>{{category}}</b> appointment is confirmed for <b>{{schedule_date}}</b> at <b>{{schedule_time}}</b> "
        "({{timezone}}).</p>"
        "<p>Your booking reference is <b>{{booking_reference}}</b>. {{agent}} will be glad to help with any question.</p>"
        "<p>Kind regards,<br>{{company_name}}</p>");
    const QString smsBody = QStringLiteral(
        "Hi {{first_name}}, your {{booking_category}} appointment on {{appointment_date}} at {{appointment_time}} is "
        "confirmed. Ref {{booking_reference}}. {{company_name}}");
    // The variables are read out of the body itself, so the two cannot disagree. A null booking
    // category leaves the template tied to no category.
    const auto sms = [&plan](const char* name, const char* category, const QString& body, bool active, const Json& bookingCategory) {
        plan.smsTemplates.push_back(Json{{"name", name}, {"category", category}, {"body", body.toStdString()},
                                         {"variables", placeholders(body)}, {"is_active", active},
                                         {"booking_category_id", bookingCategory}});
    };
    // With fewer than three categories the later template states are left out; with none, only the
    // four general text messages below are added.
    for (int c = 0; c < categories.size() && c < 3; ++c) {
        const BookingDemoCategory& category = categories[c];
        plan.emailTemplates.push_back(Json{
            {"category_id", category.id.toStdString()},
            {"subject", "Your {{category}} appointment is confirmed ({{booking_reference}})"},
            {"body_html", c == 1 ? std::string() : emailBody.toStdString()},
            {"cc", c == 0 ? Json::array({"desk@zelmo.local"}) : Json::array()},
            {"bcc", c == 0 ? Json::array({"records@zelmo.local"}) : Json::array()},
            {"is_active", c != 2}});
        if (c < 2) {
            // The temporary from toUtf8() lives until the call ends, and the JSON row has copied
            // the name by then, so no dangling pointer is stored.
            sms((category.name + QStringLiteral(" confirmation")).toUtf8().constData(), "booking_confirmation", smsBody, true,
                category.id.toStdString());
        }
    }
    sms("Day-before reminder", "appointment_reminder",
        QStringLiteral("Reminder: {{customer_name}}, see you on {{appointment_date}} at {{appointment_time}}. "
                       "Reply C to confirm. {{company_name}}"),
        true, nullptr);
    sms("Missed you", "follow_up",
        QStringLiteral("Hi {{first_name}}, sorry we missed you today. Reply with a good time to call back. {{company_name}}"), true,
        nullptr);
    sms("Confirmation (2025 wording)", "booking_confirmation",
        QStringLiteral("{{customer_name}}: booked for {{appointment_date}} {{appointment_time}}. {{company_name}}"), false, nullptr);
    sms("Spring offer", "promotional",
        QStringLiteral("{{first_name}}, book a free site visit this month and save 10%. Unsubscribe any time."), true, nullptr);
}

}  // namespace

BookingDemoPlan BookingDemoPlan::make(telsim::SeededRandom& random, const QString& agentId, const QString& adminId,
                                      const QList<BookingDemoCategory>& categories, const QDateTime& now) {
    BookingDemoPlan plan;
    // Without categories no booking is made: the category is picked by a remainder of the list's
    // size, which would divide by zero.
    for (int i = 0; i < kBookings && !categories.isEmpty(); ++i) {
        const std::string stage = kStages[i % kStages.size()];
        // Counts full passes over the stages and varies the details within one stage: i = 15 is
        // the "calling" booking (15 % 7 = 1) of round 2.
        const int round = i / static_cast<int>(kStages.size());
        // Every third booking belongs to the admin, 14 of the 42. As 3 and 7 share no factor, each
        // stage has bookings of both owners.
        const QString owner = i % 3 == 2 ? adminId : agentId;
        // One draw per booking, in loop order; an extra draw before or inside the loop would
        // change the ids that follow.
        const std::string id = random.uuid().toStdString();
        const QString first = QString::fromLatin1(kFirstNames[i % kFirstNames.size()]);
        const QString last = QString::fromLatin1(kLastNames[(i * 5) % kLastNames.size()]);
        // Submissions run from 6 hours ago (i = 0) back to 375 hours ago (i = 41). The longest
        // history, that of booking 0, takes 5 hours, so it ends an hour before `now`; a longer
        // chain there would need an earlier start.
        const QDateTime submitted = now.addSecs(-3600L * (6 + i * 9));
        // Ranges from three days before today to eleven days after it.
        const QDate appointment = now.date().addDays(i % 15 - 3);

        Timeline timeline(plan.history, id, submitted);
        // The first row has no earlier stage, hence the null, and carries the submission time.
        timeline.step(nullptr, "pending", "Submitted", owner, 0);
        // Ages stay within 24 to 73. Phone numbers differ per booking, from 555-0120 to 555-0161.
        // Times run from 09:00 to 16:30, on the half hour for odd i: i = 7 gives 16:30 and i = 8
        // is back at 09:00.
        Json values{{"id", id},
                    {"category_id", categories[i % categories.size()].id.toStdString()},
                    {"agent_id", owner.toStdString()},
                    {"name", (first + QLatin1Char(' ') + last).toStdString()},
                    {"age", 24 + (i * 7) % 50},
                    {"lt_type", i % 3 == 0 ? Json("LT") : i % 3 == 1 ? Json("NLT") : Json(nullptr)},
                    {"country", kCountries[i % kCountries.size()]},
                    {"civil_status", kCivil[i % kCivil.size()]},
                    {"number", QStringLiteral("(415) 555-%1").arg(120 + i, 4, 10, QLatin1Char('0')).toStdString()},
                    {"number_note", i % 5 == 1 ? Json("Mobile, after 5 pm") : i % 5 == 3 ? Json("Spouse's phone") : Json(nullptr)},
                    {"email", (first.toLower() + QLatin1Char('.') + last.toLower() + QStringLiteral("@example.com")).toStdString()},
                    {"schedule_date", appointment.toString(Qt::ISODate).toStdString()},
                    {"schedule_time", QStringLiteral("%1:%2:00").arg(9 + i % 8, 2, 10, QLatin1Char('0')).arg(i % 2 ? 30 : 0, 2, 10, QLatin1Char('0')).toStdString()},
                    {"timezone", kZones[i % kZones.size()]},
                    {"leads_source", orNull(kSources[i % kSources.size()])},
                    {"dialer", orNull(kDialers[i % kDialers.size()])},
                    {"remarks", i % 4 == 0 ? Json("Prefers mornings; bring the brochure.") : Json(nullptr)},
                    {"booking_status", stage},
                    {"submitted_at", iso(submitted)}};

        // Holds for i = 0 alone; the other pending bookings keep their single history row.
        if (stage == "pending" && round == 0) {
            // Returned once, fixed and resubmitted.
            timeline.step("pending", "returned", kReturnNotes[0], adminId, 2);
            timeline.step("returned", "pending", "Resubmitted", owner, 3);
            // The row shows the time of the resubmission, five hours after the first one, while
            // created_at below keeps the first.
            values["submitted_at"] = iso(timeline.at());
        } else if (stage == "calling" || stage == "voice_mail" || stage == "hangup" || stage == "confirmed") {
            // Voice mail, hang-up and confirmation are all reached through a call, so this step
            // comes first and the final stage follows two hours later.
            timeline.step("pending", "calling", nullptr, adminId, 1);
            if (stage != "calling") {
                timeline.step("calling", stage.c_str(), nullptr, adminId, 2);
            }
        } else if (stage == "rejected") {
            // Six rejected bookings share three reasons, so each is used twice. The same text goes
            // into the history and the booking row to keep them in agreement.
            const char* reason = kRejections[round % kRejections.size()];
            timeline.step("pending", "rejected", reason, adminId, 2);
            values["rejection_reason"] = reason;
        } else if (stage == "returned") {
            const char* note = kReturnNotes[round % kReturnNotes.size()];
            timeline.step("pending", "returned", note, adminId, 2);
            values["return_note"] = note;
        }
        if (stage == "voice_mail" && round == 0) {
            // From and to are the same because the request leaves the stage as it is; the row
            // records only the note and its time.
            timeline.step("voice_mail", "voice_mail", "Client changed the appointment time; let me correct it.", owner, 1);
            values["edit_requested"] = true;
        }
        if (stage == "confirmed") {
            // Rounds 0 to 5 match the six pairs, so each combination appears on exactly one
            // confirmed booking. Bookings in other stages get "not_sent" from bookingRow.
            const auto& channels = kChannels[static_cast<std::size_t>(round) % kChannels.size()];
            values["confirmed_by"] = adminId.toStdString();
            values["confirmed_at"] = iso(timeline.at());
            values["email_status"] = channels[0];
            values["sms_status"] = channels[1];
        }
        // Set explicitly because bookingRow would otherwise copy submitted_at, which is later than
        // the creation for the resubmitted booking.
        values["created_at"] = iso(submitted);
        values["updated_at"] = iso(timeline.at());
        plan.bookings.push_back(BookingSeedColumns::bookingRow(std::move(values)));
    }
    addTemplates(plan, categories);
    return plan;
}

const QStringList& BookingDemoPlan::emailTemplateColumns() {
    // The names must equal the keys of the rows built above: json_to_recordset ignores a key that
    // has no column and gives null for a column that has no key.
    static const QStringList list{"category_id uuid", "subject text", "body_html text", "cc jsonb", "bcc jsonb", "is_active boolean"};
    return list;
}

const QStringList& BookingDemoPlan::smsTemplateColumns() {
    static const QStringList list{"name text", "category text", "body text", "variables jsonb", "is_active boolean",
                                  "booking_category_id uuid"};
    return list;
}

}  // namespace zelmo::seed
