/*
 * Supplies the fixed wording of demo records and assembles two kinds of JSON row from it: the
 * analysis of a call and the processed columns of a voicemail. Each row begins by drawing one
 * scenario, whose texts belong together, and then draws details such as sentiment, priority and
 * confidence independently of it. The lists are built at their first use and stay unchanged, so
 * the references handed out remain valid. What varies comes from the caller's random source, which
 * moves on with each draw; adding, removing or reordering draws or list entries therefore changes
 * the data a given seed produces.
 */
#include "demo_catalog.h"

#include "telephony_sim/audio/seeded_random.h"

namespace zelmo::seed {
namespace {

// Draws an index from 0 to the last entry, so a list of four gives 0 to 3. The list must not be
// empty, since the upper bound would then be -1, and it must outlive the returned reference; the
// callers here pass static lists.
const QString& pick(telsim::SeededRandom& random, const QStringList& list) {
    return list[random.between(0, static_cast<int>(list.size()) - 1)];
}

// Converts to UTF-8 in a std::string, a type Json can take directly where it has no conversion
// from QString.
std::string text(const QString& value) {
    return value.toStdString();
}

// What a call was about, with what an analysis would make of it.
struct Scenario {
    const char* intent;
    const char* summary;
    const char* outcome;
    const char* disposition;
    const char* nextAction;
    // An empty reason marks a scenario that never asks for a callback; callAnalysis() tests the
    // first character for this, so the pointer must not be null.
    const char* callbackReason;
    QStringList topics;
    // May be empty, as for the wrong number, and the analysis then carries an empty array of
    // action items.
    QStringList actions;
};

// The texts of one entry describe the same call and are copied together, so edit them as a unit.
// The disposition texts must keep the spelling used in dispositions(), which holds each of them.
const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> list{
        {"Pricing inquiry", "The caller asked about the annual plan and compared it with the monthly price.",
         "Quote sent", "Interested", "Send the written quote and follow up in two days.",
         "Wants to discuss the quote with the finance team first.", {"Pricing", "Annual plan", "Discounts"},
         {"Email the annual plan quote", "Add a note about the finance review"}},
        {"Reschedule booking", "The customer moved the booking to next week because of a conflict.",
         "Booking rescheduled", "Callback Requested", "Confirm the new slot by text message.",
         "Asked for a reminder the day before.", {"Booking", "Scheduling"},
         {"Update the booking time", "Send a reminder the day before"}},
        {"Billing question", "The caller did not recognise a charge; it was the setup fee from last month.",
         "Resolved on call", "Interested", "No further action needed.", "", {"Billing", "Invoice", "Setup fee"},
         {"Send a copy of the invoice"}},
        {"Complaint", "The customer was unhappy about a missed appointment and asked for a manager.",
         "Escalated", "Callback Requested", "A manager should call back today.",
         "Wants an apology and a new appointment.", {"Complaint", "Missed appointment", "Escalation"},
         {"Manager to call back", "Offer a priority appointment", "Log the incident"}},
        {"Cancel service", "The caller wants to cancel at the end of the month; offered a pause instead.",
         "Retention offer made", "Not Interested", "Follow up on the pause offer before the month ends.",
         "Will decide after talking to a partner.", {"Cancellation", "Retention"},
         {"Record the cancellation request", "Follow up on the pause offer"}},
        {"New booking", "A new customer booked a first consultation and asked about parking.",
         "Booking made", "Interested", "Send the confirmation with directions.", "", {"New customer", "Booking"},
         {"Send the confirmation email"}},
        {"Technical problem", "The caller could not sign in to the portal; the password reset e-mail was resent.",
         "Resolved on call", "Interested", "Check next week that the customer signed in.",
         "Wants help setting up the mobile app.", {"Portal access", "Password reset"},
         {"Check the sign-in next week"}},
        {"Wrong number", "The caller was looking for another company.", "No business", "Wrong Number",
         "No action.", "", {"Wrong number"}, {}},
    };
    return list;
}

// One message with the analysis that fits it. The actions are ready-made JSON because their shapes
// differ: plain strings, objects with a description and perhaps a priority, one with a task and an
// owner instead, one whose description is null, and one empty list. Whatever reads ai_action_items
// from these rows meets these shapes.
struct VoicemailScenario {
    const char* category;
    const char* transcript;
    const char* summary;
    Json actions;
};

const std::vector<VoicemailScenario>& voicemailScenarios() {
    static const std::vector<VoicemailScenario> list{
        {"sales", "Hi, this is about the quote you sent. Could someone call me back about the annual price? Thanks.",
         "Wants a call back about the annual plan quote.",
         Json::array({Json{{"description", "Call back about the quote"}, {"priority", "high"}}, "Prepare the annual plan comparison"})},
        {"support", "Hello, I still cannot get into the portal after the reset. My number is on file.",
         "Cannot sign in to the portal after a password reset.",
         Json::array({Json{{"description", "Walk the caller through signing in"}}})},
        {"billing", "Hi, there's a charge on my card I don't understand from last Tuesday.",
         "Asks about an unrecognised charge from last Tuesday.",
         Json::array({"Look up the charge", Json{{"task", "refund check"}, {"owner", "billing"}}})},
        {"scheduling", "I need to move my appointment on Friday to the week after, any morning works.",
         "Wants to move Friday's appointment to a morning next week.",
         Json::array({Json{{"description", "Offer two morning slots next week"}}, Json{{"description", nullptr}}})},
        {"complaint", "Nobody showed up for my appointment this morning and nobody called. Not happy.",
         "Complains about a missed appointment this morning.",
         Json::array({Json{{"description", "Apologise and rebook"}, {"priority", "urgent"}}, "Tell the team lead"})},
        {"general", "Just returning your call from yesterday, talk soon.", "Returning yesterday's call.", Json::array()},
    };
    return list;
}

}  // namespace

const QStringList& DemoCatalog::firstNames() {
    static const QStringList list{QStringLiteral("Olivia"), QStringLiteral("Liam"),   QStringLiteral("Amara"),
                                  QStringLiteral("Noah"),   QStringLiteral("Sofia"),  QStringLiteral("Mateo"),
                                  QStringLiteral("Aisha"),  QStringLiteral("Lucas"),  QStringLiteral("Mei"),
                                  QStringLiteral("Ethan"),  QStringLiteral("Zara"),   QStringLiteral("Jonas"),
                                  QStringLiteral("Ines"),   QStringLiteral("Kofi"),   QStringLiteral("Yuki"),
                                  QStringLiteral("Daniel"), QStringLiteral("Fatima"), QStringLiteral("Ruben"),
                                  QStringLiteral("Chloe"),  QStringLiteral("Arjun")};
    return list;
}

const QStringList& DemoCatalog::lastNames() {
    // One name holds a non-ASCII letter and another an apostrophe, so code that puts a name into
    // SQL text has to bind or quote it.
    static const QStringList list{QStringLiteral("Johnson"),  QStringLiteral("Garcia"),  QStringLiteral("Okafor"),
                                  QStringLiteral("Nguyen"),   QStringLiteral("Müller"),  QStringLiteral("Rossi"),
                                  QStringLiteral("Khan"),     QStringLiteral("Lindqvist"), QStringLiteral("Tanaka"),
                                  QStringLiteral("O'Brien"),  QStringLiteral("Mensah"),  QStringLiteral("Fernandes"),
                                  QStringLiteral("Cohen"),    QStringLiteral("Dubois"),  QStringLiteral("Kowalski"),
                                  QStringLiteral("Haddad"),   QStringLiteral("Park"),    QStringLiteral("Santos"),
                                  QStringLiteral("Walker"),   QStringLiteral("Ivanova")};
    return list;
}

const QStringList& DemoCatalog::companies() {
    // One name contains an ampersand, which needs escaping wherever it is placed in HTML.
    static const QStringList list{QStringLiteral("Northwind Dental"), QStringLiteral("Bluebird Logistics"),
                                  QStringLiteral("Harbor Fitness"),   QStringLiteral("Maple & Pine Realty"),
                                  QStringLiteral("Quantum Plumbing"), QStringLiteral("Sunrise Clinics"),
                                  QStringLiteral("Copperleaf Cafe"),  QStringLiteral("Atlas Insurance")};
    return list;
}

const QStringList& DemoCatalog::dispositions() {
    // The dispositions the base seed creates.
    static const QStringList list{QStringLiteral("Interested"),     QStringLiteral("Callback Requested"),
                                  QStringLiteral("Left Voicemail"), QStringLiteral("Not Interested"),
                                  QStringLiteral("Wrong Number"),   QStringLiteral("Do Not Call")};
    return list;
}

const QStringList& DemoCatalog::callNotes() {
    static const QStringList list{QStringLiteral("Asked for the brochure by e-mail."),
                                  QStringLiteral("Prefers calls after 4 pm."),
                                  QStringLiteral("Spoke with the office manager, not the owner."),
                                  QStringLiteral("Will compare with a competitor's offer."),
                                  QStringLiteral("Happy with the last visit; referred a friend.")};
    return list;
}

// Draws a scenario, then the callback decision, the topics and the action items, and last the
// remaining columns while the result is built. Dates are counted from endedAt, so due dates and
// callbacks fall after the call.
Json DemoCatalog::callAnalysis(telsim::SeededRandom& random, const QDateTime& endedAt) {
    // With eight scenarios the index runs from 0 to 7. The reference stays valid because the
    // vector is static.
    const Scenario& scenario = scenarios()[static_cast<std::size_t>(random.between(0, static_cast<int>(scenarios().size()) - 1))];
    static const QStringList sentiments{QStringLiteral("positive"), QStringLiteral("neutral"), QStringLiteral("negative")};
    static const QStringList priorities{QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high"), QStringLiteral("urgent")};
    // The reason is tested first, so a scenario without one makes no draw here. The one flag later
    // decides callback_required, callback_at and callback_reason together, which keeps them
    // consistent.
    const bool callback = scenario.callbackReason[0] != '\0' && random.chance(0.7);
    Json topics = Json::array();
    for (const QString& topic : scenario.topics) {
        // The draw is in hundredths: 73 becomes 0.73, and the range is 0.55 to 0.99. Dividing by
        // 100.0 matters, as an integer division would turn each value into 0.
        topics.push_back(Json{{"topic", text(topic)}, {"confidence", random.between(55, 99) / 100.0}});
    }
    Json actions = Json::array();
    for (const QString& action : scenario.actions) {
        const bool done = random.chance(0.3);
        // Entries in braces are evaluated from left to right, so the priority is drawn before the
        // due date. Six in ten items get a date one to seven days on: a call ended on 10 March at
        // 14:00 UTC with a draw of 3 is due on 13 March at 14:00 UTC. The others get null, and
        // both branches are wrapped in Json because the conditional needs one common type.
        actions.push_back(Json{{"description", text(action)},
                               {"status", done ? "done" : "open"},
                               {"priority", text(pick(random, priorities))},
                               {"due_at", random.chance(0.6) ? Json(text(endedAt.addDays(random.between(1, 7)).toUTC().toString(Qt::ISODate)))
                                                             : Json(nullptr)}});
    }
    // The transcript is a fixed frame around the scenario's summary; starting with a std::string
    // is what lets + join the literals. The language code is drawn separately and does not change
    // that text.
    return Json{
        {"transcript", std::string("Agent: Thanks for calling, how can I help?\nCaller: ") + scenario.summary +
                           "\nAgent: Let me take care of that for you.\nCaller: Great, thank you."},
        {"detected_language", random.chance(0.9) ? "en" : "es"},
        {"summary", scenario.summary},
        {"outcome", scenario.outcome},
        {"disposition", scenario.disposition},
        {"primary_intent", scenario.intent},
        {"sentiment", text(pick(random, sentiments))},
        {"priority", text(pick(random, priorities))},
        {"callback_required", callback},
        {"callback_at", callback ? Json(text(endedAt.addDays(random.between(1, 3)).toUTC().toString(Qt::ISODate))) : Json(nullptr)},
        {"callback_reason", callback ? Json(scenario.callbackReason) : Json(nullptr)},
        {"next_best_action", scenario.nextAction},
        {"topics", std::move(topics)},
        {"action_items", std::move(actions)},
    };
}

// Draws a scenario first and takes transcript, summary, category and actions from it; confidence,
// priority and sentiment are drawn apart from it.
Json DemoCatalog::voicemailResult(telsim::SeededRandom& random, bool lowConfidence) {
    const VoicemailScenario& scenario =
        voicemailScenarios()[static_cast<std::size_t>(random.between(0, static_cast<int>(voicemailScenarios().size()) - 1))];
    static const QStringList priorities{QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high"), QStringLiteral("urgent")};
    static const QStringList sentiments{QStringLiteral("positive"), QStringLiteral("neutral"), QStringLiteral("negative")};
    // Low values run from 0.35 to 0.64 and the others from 0.66 to 0.98, so 0.65 itself does not
    // occur and each row falls clearly on one side. Both branches make exactly one draw.
    const double confidence = lowConfidence ? random.between(35, 64) / 100.0 : random.between(66, 98) / 100.0;
    // A voicemail without actions never requires a callback, and the short circuit then skips that
    // draw. The actions are copied, leaving the shared scenario intact.
    return Json{{"transcription_text", scenario.transcript},
                {"transcription_confidence", confidence},
                {"ai_summary", scenario.summary},
                {"ai_category", scenario.category},
                {"ai_priority", text(pick(random, priorities))},
                {"sentiment", text(pick(random, sentiments))},
                {"callback_required", !scenario.actions.empty() && random.chance(0.5)},
                {"ai_action_items", scenario.actions}};
}

}  // namespace zelmo::seed
