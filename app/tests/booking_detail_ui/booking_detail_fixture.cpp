/*
 * Puts a booking detail panel on top of a small in-memory backend. openPanel stores a row in
 * `bookings` and shows a panel for it; the panel's requests then go through answer, which reads
 * that map and, for stage changes, writes to it. Tests steer the answers through `failing`,
 * `confirmationStatus`, `confirmationReply` and `history`, which are read afresh for each request.
 */
#include "booking_detail_fixture.h"

#include "features/booking/application/booking_providers.h"
#include "features/booking/presentation/booking_detail_panel.h"

#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QUrlQuery>

namespace zelmo::test {
namespace {

// Reads an equality filter from the query: "eq.b1" gives "b1". A missing column or another
// operator gives no value.
std::optional<QString> equalTo(const supabase::HttpRequest& request, const QString& column) {
    const QString value = QUrlQuery(request.url).queryItemValue(column, QUrl::FullyDecoded);
    return value.startsWith(QStringLiteral("eq.")) ? std::optional(value.mid(3)) : std::nullopt;
}

}  // namespace

const QString BookingDetailFixture::kOwnId = QStringLiteral("7a1e2d3c-0000-4000-8000-000000000001");
const QString BookingDetailFixture::kBookingId = QStringLiteral("b1000000-0000-4000-8000-000000000001");

BookingDetailFixture::BookingDetailFixture() : ScreenFixture(kOwnId) {
    // Installed before the container, the router and the sign-in, so whatever they load is already
    // answered from here.
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    // Replaces the change stream of this one booking and keeps its sink in `feed`, through which a
    // test can announce a change itself.
    startContainer({
        state::overrideWith(bookingChangeProvider(kBookingId),
                            [this](state::Ref&, state::StreamSink<int> sink) { feed = sink; }),
    });
    startRouter({QStringLiteral("/"), QStringLiteral("/booking"), QStringLiteral("/calling"),
                 QStringLiteral("/call-history"), QStringLiteral("/sms")},
                QStringLiteral("/booking"));
    // Tests start as an agent unless they sign in with another role.
    signIn(AppRole::agent);
}

// This body runs before the fixture's members are destroyed, so open dialogs are still deleted
// while the container and router they were built with exist. Settling afterwards lets the deferred
// deletions happen.
BookingDetailFixture::~BookingDetailFixture() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            dialog->hide();
            dialog->deleteLater();
        }
    }
    settle();
}

// Just the stage, the edit flag and the agent vary. A confirmed or returned row still has no
// confirmation time and no note, so a test that needs them must set them on the result.
Json BookingDetailFixture::bookingRow(BookingStatus status, bool editRequested, const QString& agentId) {
    return {{"id", kBookingId.toStdString()},
            {"reference", "BK-2026-00184"},
            {"category_id", "c0000000-0000-4000-8000-000000000001"},
            {"agent_id", agentId.toStdString()},
            {"contact_id", nullptr},
            {"lead_id", nullptr},
            {"name", "Maria Santos"},
            {"age", 42},
            {"lt_type", "Couple"},
            {"country", "USA"},
            {"civil_status", "Married"},
            {"number", "(212) 555-0142"},
            {"number_e164", "+12125550142"},
            {"number_note", "Mobile"},
            {"email", "maria.santos@example.com"},
            {"schedule_date", "2026-03-12"},
            {"schedule_time", "14:30:00"},
            {"timezone", "EST"},
            {"leads_source", "March batch"},
            {"dialer", "Dialer 2"},
            {"remarks", nullptr},
            {"booking_status", status.wire().toStdString()},
            {"email_status", "not_sent"},
            {"sms_status", "not_sent"},
            {"submitted_at", "2026-03-04T16:00:00Z"},
            {"confirmed_at", nullptr},
            {"rejection_reason", nullptr},
            {"return_note", nullptr},
            {"edit_requested", editRequested},
            {"booking_categories", {{"name", "Resorts"}, {"color", "#0F766E"}}},
            {"agent", {{"full_name", "Dana Demo"}}},
            {"confirmed_by", nullptr}};
}

BookingDetailPanel* BookingDetailFixture::openPanel(const Json& row, int width, int height) {
    // Stored before the panel is built, so that loading the booking again finds the same row.
    bookings[QString::fromStdString(row.at("id").get<std::string>())] = row;
    resizeWindow(width, height);
    // The window is the parent and owns the panel. A test may delete it earlier, as the closing
    // test does.
    auto* panel = new BookingDetailPanel(*container, *router, Booking::fromMap(row, clock), window.get());
    panel->open();
    settleLoads();
    return panel;
}

void BookingDetailFixture::settleLoads() {
    // One answer can set off further loads, so a single round may not be enough. The number of
    // rounds is fixed and nothing is checked, so for a particular request waitFor is the surer
    // way.
    for (int turn = 0; turn < 6; ++turn) {
        settle();
    }
}

QString BookingDetailFixture::lastToast() const { return toasts().isEmpty() ? QString() : toasts().back()->message(); }

QStringList BookingDetailFixture::actionLabels(const BookingDetailPanel* panel) {
    QStringList labels;
    for (const QPushButton* button : panel->actionButtons()) {
        labels << button->text();
    }
    return labels;
}

// Gives the same empty list for a panel without a move menu and for a menu without entries.
QStringList BookingDetailFixture::moveLabels(const BookingDetailPanel* panel) {
    QStringList labels;
    if (panel->moveMenu()) {
        for (const QAction* action : panel->moveMenu()->actions()) {
            labels << action->text();
        }
    }
    return labels;
}

supabase::HttpResponse BookingDetailFixture::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    // Checked before everything else, so a path listed here fails for each method and changes
    // nothing in the stored rows. The body carries both `message` and `error`, so it has a text
    // under either name.
    for (const QString& down : failing) {
        if (path.endsWith(down)) {
            return supabase::test::jsonReply(500, {{"code", "XX000"}, {"message", "boom"}, {"error", "Service down"}});
        }
    }
    if (path.endsWith(QStringLiteral("/bookings")) && request.method == "GET") {
        const std::optional<QString> id = equalTo(request, QStringLiteral("id"));
        Json rows = Json::array();
        for (const auto& [key, row] : bookings) {
            // Without an id filter all stored rows are returned. Other filters in the query are
            // ignored.
            if (!id || key == *id) {
                rows.push_back(row);
            }
        }
        return supabase::test::jsonReply(200, rows);
    }
    if (path.endsWith(QStringLiteral("/bookings")) && request.method == "PATCH") {
        const std::optional<QString> id = equalTo(request, QStringLiteral("id"));
        // Answers with the id alone and leaves the stored row as it was, so a later load still
        // shows the old values. An unknown or missing id gives an empty list, as for an update
        // that matched no row.
        return supabase::test::jsonReply(200, id && bookings.contains(*id) ? Json::array({{{"id", id->toStdString()}}})
                                                                            : Json::array());
    }
    if (path.endsWith(QStringLiteral("/booking_categories"))) {
        return supabase::test::jsonReply(200, Json::array({{{"id", "c0000000-0000-4000-8000-000000000001"},
                                                            {"name", "Resorts"},
                                                            {"color", "#0F766E"},
                                                            {"is_active", true},
                                                            {"sort_order", 0}}}));
    }
    if (path.endsWith(QStringLiteral("/rpc/set_booking_status"))) {
        const Json args = bodyOf(request);
        const QString id = QString::fromStdString(args.at("p_booking_id").get<std::string>());
        // An unknown booking is skipped, yet the call is still answered with success.
        if (auto stored = bookings.find(id); stored != bookings.end()) {
            Json& row = stored->second;
            const std::string status = args.at("p_status").get<std::string>();
            row["booking_status"] = status;
            // The note is kept under the field that belongs to the new stage and the other is
            // cleared: returning sets return_note and empties rejection_reason, and a later
            // confirmation empties both.
            row["return_note"] = status == "returned" ? args.at("p_note") : Json(nullptr);
            row["rejection_reason"] = status == "rejected" ? args.at("p_note") : Json(nullptr);
        }
        return supabase::test::jsonReply(200, nullptr);
    }
    if (path.endsWith(QStringLiteral("/rpc/request_booking_edit"))) {
        return supabase::test::jsonReply(200, nullptr);
    }
    if (path.endsWith(QStringLiteral("/send-booking-confirmation"))) {
        return supabase::test::jsonReply(confirmationStatus, confirmationReply);
    }
    if (path.endsWith(QStringLiteral("/booking_status_history"))) {
        return supabase::test::jsonReply(200, history);
    }
    // Paths not handled above read as having no rows, so loads a test does not care about succeed
    // quietly.
    return supabase::test::jsonReply(200, Json::array());
}

}  // namespace zelmo::test
