/*
 * Builds the demo's uploaded lead lists in memory, as JSON rows for categories, batches and leads;
 * it writes nothing to a database itself. make creates the category ids first, then each batch,
 * then that batch's leads, which carry the ids of both. Random choices come from the caller's
 * generator, so the same generator state, contacts and time give the same plan. The column lists
 * at the end name the keys of those rows with their SQL types and have to change together with
 * them.
 */
#include "lead_demo_plan.h"

#include "telephony_sim/audio/seeded_random.h"

#include <array>

namespace zelmo::seed {
namespace {

struct Category {
    const char* name;
    const char* color;
    int sortOrder;
};
// Sheets refer to a category by its position here, not by its sort order: index 0 is Consultation,
// although its sort order is the highest. Reordering the entries would move the sheets to other
// categories.
constexpr std::array<Category, 3> kCategories{{{"Consultation", "#0F6CBD", 30},
                                               {"Site Visit", "#15803D", 20},
                                               {"Product Demo", "#6D28D9", 10}}};

// One uploaded list: its file, its extra columns (in sheet order, deliberately not alphabetical) and
// the values those columns take.
struct Sheet {
    const char* name;
    const char* file;
    int category;  // index into kCategories, or -1
    // Needs to be at least 1, because it also bounds how far back a last attempt can lie: 2 allows
    // up to 172800 seconds, so no attempt comes before the upload.
    int daysAgo;
    std::array<const char*, 3> extraHeaders;
    // Row h holds the values for extraHeaders[h], four each to fit the draw from 0 to 3 in make. A
    // value listed twice, such as Normal under Priority, has two of the four places.
    std::array<std::array<const char*, 4>, 3> extraValues;
};
// A larger kBatches without a matching entry still compiles, but leaves a sheet whose name and
// headers are null pointers.
constexpr std::array<Sheet, LeadDemoPlan::kBatches> kSheets{{
    {"Spring Home Expo 2026", "spring_home_expo_2026.xlsx", 0, 21,
     {"Zip code", "Budget", "Booth visit"},
     {{{"11201", "78701", "80202", "33130"}, {"$5k-10k", "Under $5k", "$10k+", "Not sure"}, {"Saturday", "Sunday", "Both days", "Friday"}}}},
    {"Web Inquiries March", "web_inquiries_march.csv", 1, 9,
     {"Page", "Message", "Best time"},
     {{{"/pricing", "/contact", "/solar", "/about"},
       {"Please call me about a quote", "Do you serve my area?", "Interested in a site visit", "Send me a brochure"},
       {"Mornings", "Afternoons", "Evenings", "Any time"}}}},
    {"Partner Referrals", "partner_referrals.xlsx", -1, 2,
     {"Referred by", "Relationship", "Priority"},
     {{{"Harbor Realty", "Summit Solar", "Greenleaf Clinic", "Atlas Logistics"}, {"Client", "Neighbour", "Colleague", "Family"},
       {"High", "Normal", "Low", "Normal"}}}},
}};

const QStringList kLeadNotes{"Wants a call after 5 pm.", "Asked for pricing by e-mail first.",
                             "Spouse decides; call back with both on the line.", "Already has a provider, contract ends in June.",
                             "Very interested, ready to book."};

// Converts to UTC first, so the text ends in Z and does not depend on the machine's time zone.
// Fractions of a second are dropped.
std::string iso(const QDateTime& at) {
    return at.toUTC().toString(Qt::ISODate).toStdString();
}

// Outcomes in a worked list's usual shares: mostly new, a tail of every other outcome.
const char* outcome(telsim::SeededRandom& random) {
    // The bounds are cumulative, and the first one above the roll decides. A roll of 76 passes 67
    // but is below 77, so it gives voicemail; 98 and 99 are left for dnc. The shares are 40, 15,
    // 12, 10, 11, 10 and 2 percent.
    const int roll = random.between(0, 99);
    return roll < 40 ? "new" : roll < 55 ? "called" : roll < 67 ? "no_answer" : roll < 77 ? "voicemail"
                              : roll < 88 ? "callback" : roll < 98 ? "booked" : "dnc";
}

}  // namespace

// The pool must not be empty, since its size is used as a divisor. The order of the pool matters
// as well, because contacts are picked by position.
LeadDemoPlan LeadDemoPlan::make(telsim::SeededRandom& random, const LeadDemoStaff& staff, const QStringList& pool,
                                const QStringList& dnc, const QDateTime& now) {
    LeadDemoPlan plan;
    QStringList categoryIds;
    for (const Category& category : kCategories) {
        categoryIds << random.uuid();
        plan.categories.push_back(Json{{"id", categoryIds.back().toStdString()},
                                       {"name", category.name},
                                       {"color", category.color},
                                       {"sort_order", category.sortOrder},
                                       {"created_at", iso(now.addDays(-60))}});
    }
    const QString agents[] = {staff.agent, staff.agent2};
    for (int b = 0; b < kBatches; ++b) {
        const Sheet& sheet = kSheets[static_cast<std::size_t>(b)];
        const std::string batchId = random.uuid().toStdString();
        const QDateTime uploaded = now.addDays(-sheet.daysAgo);
        // The same value goes into the batch and all of its leads. A sheet with index -1 gets a
        // JSON null, so its rows have no category.
        const Json category = sheet.category < 0 ? Json(nullptr) : Json(categoryIds[sheet.category].toStdString());
        Json mapping{{"full_name", 0}, {"phone", 1}, {"email", 2}, {"company", 3}};
        for (std::size_t h = 0; h < sheet.extraHeaders.size(); ++h) {
            // The first four sheet columns are fixed, so the extra ones get 4, 5 and 6: in the
            // first sheet, Budget maps to 5. These numbers preserve the sheet's column order
            // whatever order the JSON keys are kept in.
            mapping[sheet.extraHeaders[h]] = 4 + static_cast<int>(h);
        }
        // The number of entries has to agree with error_rows below, and total_rows is the sum of
        // imported, skipped and failed rows. With 150 leads per batch, the total would be 158.
        const Json errors = Json::array({Json{{"row", 17}, {"reason", "No phone number"}},
                                         Json{{"row", 64}, {"reason", "Phone \"555-12\" is not dialable"}},
                                         Json{{"row", 120}, {"reason", "Phone \"n/a\" is not dialable"}}});
        plan.batches.push_back(Json{{"id", batchId},
                                    {"name", sheet.name},
                                    {"category_id", category},
                                    {"uploaded_by", staff.admin.toStdString()},
                                    {"file_name", sheet.file},
                                    {"column_mapping", mapping},
                                    {"total_rows", kLeadsPerBatch + 5 + 3},
                                    {"imported_rows", kLeadsPerBatch},
                                    {"skipped_rows", 5},
                                    {"error_rows", 3},
                                    {"errors", errors},
                                    {"created_at", iso(uploaded)}});
        // Lists overlap a little, as real ones do: a contact can be a lead of two batches.
        for (int j = 0; j < kLeadsPerBatch; ++j) {
            // Each batch starts 120 contacts after the one before. With 150 leads per batch,
            // contacts 120 to 149 would be in both of the first two lists. The modulo wraps at the
            // end of the pool, so a pool smaller than a batch repeats contacts within it.
            const QString& contact = pool[(b * 120 + j) % pool.size()];
            // A contact on the do-not-call list gets its status without a random draw, so changing
            // that list also changes the values of the leads that follow.
            const QString status = dnc.contains(contact) ? QStringLiteral("dnc") : QLatin1String(outcome(random));
            // A new lead has not been tried yet, so its attempt count is zero and its last attempt
            // and notes stay null.
            const bool fresh = status == QLatin1String("new");
            Json extra = Json::object();
            for (std::size_t h = 0; h < sheet.extraHeaders.size(); ++h) {
                extra[sheet.extraHeaders[h]] = sheet.extraValues[h][static_cast<std::size_t>(random.between(0, 3))];
            }
            Json callback = nullptr;
            // Both ranges keep clear of the present moment: a due callback is at least ten minutes
            // old, and a coming one is at least an hour away.
            if (status == QLatin1String("callback")) {
                // About half are due already, the rest within the next five days.
                callback = iso(random.chance(0.5) ? now.addSecs(-random.between(600, 2 * 86400)) : now.addSecs(random.between(3600, 5 * 86400)));
            } else if (status == QLatin1String("called") && random.chance(0.15)) {
                callback = iso(now.addSecs(-random.between(3600, 86400)));  // kept from an earlier callback
            }
            // Braced lists are evaluated from left to right, so the draws for id, attempts, last
            // attempt and notes happen in the order written. Moving one of these entries changes
            // the generated values. The alternating index gives even positions to the first agent
            // and odd ones to the second.
            plan.leads.push_back(Json{
                {"id", random.uuid().toStdString()},
                {"batch_id", batchId},
                {"contact_id", contact.toStdString()},
                {"assigned_agent_id", agents[j % 2].toStdString()},
                {"category_id", category},
                {"call_status", status.toStdString()},
                {"attempt_count", fresh ? 0 : random.between(1, 5)},
                {"last_attempt_at", fresh ? Json(nullptr) : Json(iso(now.addSecs(-random.between(1800, sheet.daysAgo * 86400))))},
                {"callback_at", callback},
                {"notes", !fresh && random.chance(0.35) ? Json(kLeadNotes[random.between(0, static_cast<int>(kLeadNotes.size()) - 1)].toStdString())
                                                        : Json(nullptr)},
                {"extra_data", extra},
                {"created_at", iso(uploaded.addSecs(j))}});
        }
    }
    return plan;
}

// Each entry is a key of the category rows, then a space and its SQL type.
const QStringList& LeadDemoPlan::categoryColumns() {
    static const QStringList columns{"id uuid", "name text", "color text", "sort_order integer", "created_at timestamptz"};
    return columns;
}

// column_mapping and errors are typed json because make stores a nested object and an array there.
const QStringList& LeadDemoPlan::batchColumns() {
    static const QStringList columns{"id uuid", "name text", "category_id uuid", "uploaded_by uuid", "file_name text",
                                     "column_mapping json", "total_rows integer", "imported_rows integer",
                                     "skipped_rows integer", "error_rows integer", "errors json", "created_at timestamptz"};
    return columns;
}

// category_id, last_attempt_at, callback_at and notes can be null, but make still writes their
// keys, so each lead row has the full set of columns.
const QStringList& LeadDemoPlan::leadColumns() {
    static const QStringList columns{"id uuid", "batch_id uuid", "contact_id uuid", "assigned_agent_id uuid", "category_id uuid",
                                     "call_status text", "attempt_count integer", "last_attempt_at timestamptz",
                                     "callback_at timestamptz", "notes text", "extra_data json", "created_at timestamptz"};
    return columns;
}

}  // namespace zelmo::seed
