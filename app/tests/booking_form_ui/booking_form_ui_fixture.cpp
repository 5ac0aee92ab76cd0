/*
 * Runs the booking form in tests against an in-process backend. The constructor routes the
 * transport's requests to answer, which picks a reply by the end of the request path from rows and
 * failure flags the fixture holds. openForm starts a coroutine that shows the dialog and later
 * stores its outcome in result. Rows and flags are read when a request arrives, so a test must set
 * them before the action that triggers the request. What the form wrote is read back from the sent
 * requests.
 */
#include "booking_form_ui_fixture.h"

#include "row_values.h"

#include "core/notifications/toast_bar.h"
#include "features/booking/presentation/booking_form_dialog.h"

#include "supabase/errors.h"

#include <QDialog>

namespace zelmo::test {
namespace {

// The optionals are taken by value so they live in the coroutine frame across the suspension. The
// pointers are not owned and must outlive the dialog. Nothing is written to result until show
// completes.
QCoro::Task<> showForm(std::optional<bool>* result, QWidget* context, state::ProviderContainer* container,
                       std::optional<Booking> booking, std::optional<QString> categoryId,
                       std::optional<BookingPrefill> prefill) {
    *result = co_await BookingFormDialog::show(context, *container, std::move(booking), std::move(categoryId),
                                               std::move(prefill));
}

supabase::HttpResponse refused() {
    return supabase::test::jsonReply(403, Json{{"code", "42501"},
                                               {"message", "This booking is locked. Request an edit first."},
                                               {"details", nullptr},
                                               {"hint", "forbidden"}});
}

// Only id, stage, edit flag and agent id vary. The return note follows the stage: "returned"
// carries the text, while "pending" gives null. Category and agent names are nested objects, as in
// a joined read.
Json bookingRow(const QString& id, const QString& stage, bool editRequested, const QString& agentId) {
    return {{"id", id.toStdString()},
            {"reference", "BK-2026-00184"},
            {"category_id", "cat-aloha"},
            {"agent_id", agentId.toStdString()},
            {"contact_id", nullptr},
            {"lead_id", nullptr},
            {"name", "Corwin Halvey"},
            {"age", 56},
            {"lt_type", "LT"},
            {"country", "US"},
            {"civil_status", "Separated"},
            {"number", "2125550142"},
            {"number_e164", "+12125550142"},
            {"number_note", "safe cl"},
            {"email", "corwin@example.com"},
            {"schedule_date", "2025-11-03"},
            {"schedule_time", "14:30:00"},
            {"timezone", "HST"},
            {"leads_source", "Fall list"},
            {"dialer", "MC"},
            {"remarks", "Prefers mornings"},
            {"booking_status", stage.toStdString()},
            {"email_status", "not_sent"},
            {"sms_status", "not_sent"},
            {"submitted_at", "2025-11-01T09:00:00Z"},
            {"confirmed_at", nullptr},
            {"rejection_reason", nullptr},
            {"return_note", stage == QStringLiteral("returned") ? Json("Wrong number, check it") : Json(nullptr)},
            {"edit_requested", editRequested},
            {"booking_categories", {{"name", "Aloha"}, {"color", "#0F6CBD"}}},
            {"agent", {{"full_name", "Dana Demo"}}},
            {"confirmed_by", nullptr}};
}

}  // namespace

const QString BookingFormUiFixture::kOwnId = QStringLiteral("8b1e2d3c-0000-4000-8000-000000000001");

// The handler goes in first, so requests set off by starting the container or signing in already
// reach answer.
BookingFormUiFixture::BookingFormUiFixture() : ScreenFixture(kOwnId) {
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    // Two names differ only in case, and one of those is inactive. Sort order also disagrees with
    // array order: Resorts (1) belongs before Aloha (3). The backend returns these rows unfiltered
    // and unsorted.
    categoryRows = Json::array({
        {{"id", "cat-aloha"}, {"name", "Aloha"}, {"color", "#0F6CBD"}, {"is_active", true}, {"sort_order", 3}},
        {{"id", "cat-old-aloha"}, {"name", "ALOHA"}, {"color", "#94A3B8"}, {"is_active", false}, {"sort_order", 4}},
        {{"id", "cat-resorts"}, {"name", "Resorts"}, {"color", "#15803D"}, {"is_active", true}, {"sort_order", 1}},
    });
    batchRows = Json::array({{{"id", "b1"}, {"name", "March list"}}, {{"id", "b2"}, {"name", "Fall list"}}});
    startContainer({});
    startRouter({QStringLiteral("/"), QStringLiteral("/booking")}, QStringLiteral("/booking"));
    signIn(AppRole::agent);
}

BookingFormUiFixture::~BookingFormUiFixture() {
    // The loop walks a returned list and deletion is deferred, so closing one dialog cannot
    // disturb the iteration. Any QDialog left open is caught, not just the booking form.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(widget)) {
            widget->hide();
            widget->deleteLater();
        }
    }
    // Members are destroyed only after this body ends, so a coroutine resumed here can still write
    // to result.
    settleLoads();
}

BookingFormDialog* BookingFormUiFixture::openForm(std::optional<Booking> booking, std::optional<QString> categoryId,
                                                  std::optional<BookingPrefill> prefill, int width) {
    show(new QWidget, width, 820);
    // Clears the outcome of an earlier form, so an empty result means this one has not completed.
    result.reset();
    // The task starts running at once and suspends while the dialog is open. Keeping it in
    // m_pending lets openForm return without waiting for the form to close.
    m_pending.emplace_back(showForm(&result, shownScreen(), container.get(), std::move(booking), std::move(categoryId),
                                    std::move(prefill)));
    BookingFormDialog* form = shownForm();
    settleLoads();
    return form;
}

BookingFormDialog* BookingFormUiFixture::shownForm() {
    BookingFormDialog* found = nullptr;
    waitFor(
        [&found] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                // The visibility check skips a dialog that is hidden but not yet deleted. If
                // several are visible, the last one listed wins; if none appears, the caller gets
                // null.
                if (auto* dialog = qobject_cast<BookingFormDialog*>(widget); dialog && dialog->isVisible()) {
                    found = dialog;
                }
            }
            return found != nullptr;
        },
        300);
    return found;
}

void BookingFormUiFixture::settleLoads() {
    // A reply handled in one round may start further work, which the later rounds pick up.
    for (int round = 0; round < 5; ++round) {
        settle();
    }
}

// Uses the signed-in agent's id, so the booking counts as their own, and goes through the same map
// parsing as a backend row.
Booking BookingFormUiFixture::storedBooking(const QString& stage, bool editRequested) const {
    return Booking::fromMap(bookingRow(QStringLiteral("bk-1"), stage, editRequested, kOwnId), clock);
}

Json BookingFormUiFixture::contactRow(const QString& id, const QString& name, const std::optional<QString>& primary,
                                      const std::optional<QString>& mobile, const std::optional<QString>& email,
                                      const std::optional<QString>& country, const std::optional<QString>& company) {
    return {{"id", id.toStdString()},
            {"full_name", name.toStdString()},
            {"company", textOrNull(company)},
            {"phone_primary", textOrNull(primary)},
            {"phone_mobile", textOrNull(mobile)},
            {"phone_alt", nullptr},
            {"email", textOrNull(email)},
            {"country", textOrNull(country)},
            {"tags", Json::array()},
            {"status", "active"},
            {"is_dnc", false},
            {"sms_opted_out", false},
            {"custom_fields", Json::object()},
            {"created_at", "2026-01-05T10:00:00Z"}};
}

std::vector<Json> BookingFormUiFixture::inserts() const {
    std::vector<Json> bodies;
    for (const supabase::HttpRequest& request : sent(QStringLiteral("/bookings"), "POST")) {
        bodies.push_back(bodyOf(request));
    }
    return bodies;
}

// A resubmit goes through a stored procedure, so it appears in procedureCalls instead.
std::vector<Json> BookingFormUiFixture::updates() const {
    std::vector<Json> bodies;
    for (const supabase::HttpRequest& request : sent(QStringLiteral("/bookings"), "PATCH")) {
        bodies.push_back(bodyOf(request));
    }
    return bodies;
}

QStringList BookingFormUiFixture::procedureCalls() const {
    QStringList names;
    for (const supabase::HttpRequest& request : transport->requests) {
        const QString path = request.url.path();
        if (path.contains(QStringLiteral("/rpc/"))) {
            // Keeps the last path segment: ".../rpc/resubmit_booking" gives "resubmit_booking".
            // Lookups such as lead_source_for_contact are listed too, and repeats are kept.
            names.append(path.section(QLatin1Char('/'), -1));
        }
    }
    return names;
}

// Reads the first toast only, and gives an empty string when there is none.
QString BookingFormUiFixture::toastText() const {
    return toasts().isEmpty() ? QString() : toasts().first()->message();
}

supabase::HttpResponse BookingFormUiFixture::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    if (path.endsWith(QStringLiteral("/booking_categories"))) {
        if (categoriesFail) {
            // Throwing stands for a request that got no response at all, unlike refused, which is
            // a proper 403 reply.
            throw supabase::NetworkError(QStringLiteral("connection refused"));
        }
        return supabase::test::jsonReply(200, categoryRows);
    }
    if (path.endsWith(QStringLiteral("/contacts"))) {
        return supabase::test::jsonReply(200, contactRows);
    }
    if (path.endsWith(QStringLiteral("/lead_batches"))) {
        return supabase::test::jsonReply(200, batchRows);
    }
    if (path.endsWith(QStringLiteral("/rpc/lead_source_for_contact"))) {
        const QString contact = QString::fromStdString(bodyOf(request).value("p_contact_id", std::string()));
        const auto source = sourceOfContact.constFind(contact);
        // A contact with no entry in the map gets a null source, not an error.
        return supabase::test::jsonReply(200, source == sourceOfContact.cend() ? Json(nullptr)
                                                                               : Json(source->toStdString()));
    }
    if (path.endsWith(QStringLiteral("/rpc/resubmit_booking"))) {
        return resubmitsFail ? refused() : supabase::test::jsonReply(200, nullptr);
    }
    if (path.endsWith(QStringLiteral("/bookings"))) {
        if (request.method == "POST") {
            if (insertsFail) {
                return refused();
            }
            Json row = bookingRow(QStringLiteral("bk-new"), QStringLiteral("pending"), false, kOwnId);
            // Held in a named variable because items() refers to it throughout the loop. Written
            // columns replace the defaults, nulls included: a body with only name "Ann" returns
            // "bk-new" with that name and country still "US".
            const Json written = bodyOf(request);
            for (const auto& [column, value] : written.items()) {
                row[column] = value;
            }
            return supabase::test::jsonReply(201, row);
        }
        if (request.method == "PATCH") {
            // Answers with one row whatever the filter or body; insertsFail has no effect on
            // updates.
            return supabase::test::jsonReply(200, Json::array({{{"id", "bk-1"}}}));
        }
    }
    // Everything else, including reads of bookings, succeeds with an empty list, so an unexpected
    // request does not fail by itself.
    return supabase::test::jsonReply(200, Json::array());
}

}  // namespace zelmo::test
