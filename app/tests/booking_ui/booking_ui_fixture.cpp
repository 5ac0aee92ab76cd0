/*
 * Plays the backend for tests of the booking pages and works those pages the way a user would. The
 * constructor points the transport at answer(), which serves the rows and failure switches a test
 * has set, so these must be in place before a page opens or reads again. The table, row and cell
 * helpers go through the open pipeline and need openPipeline() first. The click helpers settle
 * before they return, so a test can check the result at once. Writes get a reply but change none
 * of the stored rows.
 */
#include "booking_ui_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/booking/application/booking_providers.h"
#include "features/booking/presentation/booking_categories_screen.h"
#include "features/booking/presentation/booking_screen.h"
#include "features/booking/presentation/booking_table.h"
#include "features/booking/presentation/booking_table_delegate.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"

#include "supabase/errors.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>

namespace zelmo::test {
namespace {

// The value of a column's filter ("eq.x", "in.(a,b)"), if the request has one.
std::optional<QString> filterOf(const supabase::HttpRequest& request, const QString& column) {
    const QUrlQuery query(request.url);
    if (!query.hasQueryItem(column)) {
        return std::nullopt;
    }
    return query.queryItemValue(column, QUrl::FullyDecoded);
}

// Missing filters let the row through, and so do operators other than "eq." and "in.(", which are
// not evaluated.
bool passes(const Json& row, const supabase::HttpRequest& request, const char* column) {
    const std::optional<QString> filter = filterOf(request, QString::fromLatin1(column));
    if (!filter) {
        return true;
    }
    // A missing, null or non-string value becomes an empty string, so such a row fails a filter
    // like "eq.x" instead of throwing in the conversion.
    const QString value = row.contains(column) && row[column].is_string() ? QString::fromStdString(row[column]) : QString();
    if (filter->startsWith(QStringLiteral("eq."))) {
        return value == filter->mid(3);
    }
    if (filter->startsWith(QStringLiteral("in.("))) {
        // For "in.(a,b)", 8 characters long, mid(4, 3) drops the opening "in.(" and the closing
        // bracket and leaves "a,b". Quotes around the items are removed next, because the row
        // values carry none.
        QStringList items = filter->mid(4, filter->size() - 5).split(u',');
        for (QString& item : items) {
            item.remove(u'"');
        }
        return items.contains(value);
    }
    return true;
}

}  // namespace

const QString BookingUiFixture::kOwnId = QStringLiteral("7a1e2d3c-0000-4000-8000-000000000001");
const QString BookingUiFixture::kOtherAgentId = QStringLiteral("7a1e2d3c-0000-4000-8000-000000000002");

// An empty reference or agentId falls back to a default: id "b1" gives "BK-2026-b1", and the agent
// becomes kOwnId. An unset optional is written as JSON null, so its key is still present.
Json BookingRow::toJson() const {
    const auto text = [](const std::optional<QString>& value) {
        return value ? Json(value->toStdString()) : Json(nullptr);
    };
    return {{"id", id.toStdString()},
            {"reference", (reference.isEmpty() ? QStringLiteral("BK-2026-") + id : reference).toStdString()},
            {"category_id", categoryId.toStdString()},
            {"agent_id", (agentId.isEmpty() ? BookingUiFixture::kOwnId : agentId).toStdString()},
            {"contact_id", nullptr},
            {"lead_id", nullptr},
            {"name", name.toStdString()},
            {"age", 42},
            {"lt_type", nullptr},
            {"country", "USA"},
            {"civil_status", nullptr},
            {"number", number.toStdString()},
            {"number_e164", text(numberE164)},
            {"number_note", text(numberNote)},
            {"email", email.toStdString()},
            {"schedule_date", "2026-03-12"},
            {"schedule_time", "14:30:00"},
            {"timezone", "EST"},
            {"leads_source", nullptr},
            {"dialer", nullptr},
            {"remarks", nullptr},
            {"booking_status", status.toStdString()},
            {"email_status", emailStatus.toStdString()},
            {"sms_status", smsStatus.toStdString()},
            {"submitted_at", submittedAt ? Json(submittedAt->toString(Qt::ISODate).toStdString()) : Json(nullptr)},
            {"confirmed_at", nullptr},
            {"rejection_reason", nullptr},
            {"return_note", nullptr},
            {"edit_requested", editRequested},
            {"booking_categories",
             categoryName ? Json{{"name", categoryName->toStdString()}, {"color", categoryColor.toStdString()}} : Json(nullptr)},
            {"agent", agentName ? Json{{"full_name", agentName->toStdString()}} : Json(nullptr)},
            {"confirmed_by", nullptr}};
}

BookingUiFixture::BookingUiFixture() : ScreenFixture(kOwnId) {
    // Set before the container and router start, so that a request made while they start already
    // finds its answer.
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    startContainer({
        state::overrideWith(bookingsChangeProvider, [this](state::Ref&, state::StreamSink<int> sink) { feed = sink; }),
        // The panel a row opens follows its booking; here nothing changes it.
        state::overrideWith(bookingChangeProvider(QStringLiteral("b1")), [](state::Ref&, state::StreamSink<int>) {}),
    });
    startRouter({QStringLiteral("/"), QStringLiteral("/booking"), QStringLiteral("/booking-categories"),
                 QStringLiteral("/calling"), QStringLiteral("/call-history"), QStringLiteral("/sms")},
                QStringLiteral("/booking"));
    signIn(AppRole::admin);
}

BookingUiFixture::~BookingUiFixture() {
    // Both calls run here, while the members of this class still exist, because work that is still
    // pending can reach answer() through the captured this.
    closeDialogs();
    closeScreen();
}

void BookingUiFixture::closeDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
            dialog->reject();
        }
    }
    settle();
}

BookingScreen* BookingUiFixture::openPipeline(int width, int height) {
    // Counted before the page is built, because building it may already send the request.
    const std::size_t before = transport->requests.size();
    pipeline = ScreenFixture::open<BookingScreen>(width, height);
    categories = nullptr;
    // Lists kept from an earlier visit show at once; others are asked for.
    waitFor([this, before] {
        // table() works through `pipeline`, so that pointer has to be set before this wait. A
        // request that was sent is enough to end it: the answer may still be on its way and the
        // page still loading.
        return transport->requests.size() > before || table()->table()->page() != DataTable::Page::loading;
    });
    settle();
    return pipeline;
}

BookingCategoriesScreen* BookingUiFixture::openCategories(int width, int height) {
    const std::size_t before = transport->requests.size();
    categories = ScreenFixture::open<BookingCategoriesScreen>(width, height);
    // With this cleared, table() gives null, so the table helpers can't be used until
    // openPipeline() runs again.
    pipeline = nullptr;
    waitFor([this, before] { return transport->requests.size() > before; });
    settle();
    return categories;
}

std::vector<Json> BookingUiFixture::moves() const {
    std::vector<Json> bodies;
    for (const supabase::HttpRequest& request : sent(QStringLiteral("/rpc/set_booking_status"), "POST")) {
        bodies.push_back(bodyOf(request));
    }
    return bodies;
}

int BookingUiFixture::listReads() const {
    int reads = 0;
    for (const supabase::HttpRequest& request : sent(QStringLiteral("/bookings"), "GET")) {
        // Reads of the same path that don't select the reference, such as one for category ids
        // alone, add nothing, and neither does a request without a select.
        reads += filterOf(request, QStringLiteral("select")).value_or(QString()).contains(QStringLiteral("reference")) ? 1 : 0;
    }
    return reads;
}

QString BookingUiFixture::lastListQuery() const { return lastQuery(QStringLiteral("/bookings"), "GET"); }

std::vector<supabase::HttpRequest> BookingUiFixture::categoryWrites(const QByteArray& method) const {
    return sent(QStringLiteral("/booking_categories"), method);
}

QString BookingUiFixture::toastText() const { return toasts().isEmpty() ? QString() : toasts().first()->message(); }

// A row must pass all three filters: with "eq.pending" on the status and "eq.x" on the agent, a
// pending row of another agent is left out. Order, limit and selected columns are not applied, so
// whole rows come back in the order they were added.
Json BookingUiFixture::listed(const supabase::HttpRequest& request) const {
    Json rows = Json::array();
    for (const Json& row : bookingRows) {
        if (passes(row, request, "booking_status") && passes(row, request, "category_id") &&
            passes(row, request, "agent_id")) {
            rows.push_back(row);
        }
    }
    return rows;
}

supabase::HttpResponse BookingUiFixture::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    // Checked before the routes, so a path listed here fails whatever the method, and a status
    // move that fails this way is not counted in m_moves.
    for (const QString& down : unreachable) {
        if (path.endsWith(down)) {
            throw supabase::NetworkError(QStringLiteral("connection refused"));
        }
    }
    if (path.endsWith(QStringLiteral("/bookings"))) {
        const Json rows = listed(request);
        if (request.method == "HEAD") {
            const QByteArray total = QByteArray::number(qsizetype(rows.size()));
            return supabase::test::jsonReply(200, Json::array(), {{"Content-Range", "*/" + total}});
        }
        return supabase::test::jsonReply(200, rows);
    }
    if (path.endsWith(QStringLiteral("/rpc/set_booking_status"))) {
        // Incremented before the comparison, so the first move is number 1 and a refusedMove of 0
        // matches none. With refusedMove at 2, the first move succeeds, the second gets the 403
        // and the third succeeds again.
        if (++m_moves == refusedMove) {
            return supabase::test::jsonReply(403, Json{{"code", "42501"},
                                                       {"message", "Only supervisors can move bookings."},
                                                       {"details", nullptr},
                                                       {"hint", "forbidden"}});
        }
        return supabase::test::jsonReply(200, nullptr);
    }
    if (path.endsWith(QStringLiteral("/booking_categories"))) {
        if (request.method == "GET") {
            return supabase::test::jsonReply(200, categoryRows);
        }
        if (categoryWritesFail) {
            return supabase::test::jsonReply(409, Json{{"code", "23503"},
                                                       {"message", "violates foreign key constraint"},
                                                       {"details", nullptr},
                                                       {"hint", nullptr}});
        }
        return supabase::test::jsonReply(request.method == "POST" ? 201 : 200, Json::array());
    }
    return supabase::test::jsonReply(200, Json::array());
}

BookingTable* BookingUiFixture::table() const { return pipeline ? pipeline->table() : nullptr; }

// Needs an open pipeline, since table() is null without one. The same holds for rowOf, cell, tick
// and clickRow, which build on it.
const DataTableModel& BookingUiFixture::model() const { return *table()->table()->model(); }

int BookingUiFixture::rowOf(const QString& bookingId) const { return model().rowOf(bookingId); }

const DataCell& BookingUiFixture::cell(const QString& bookingId, int column) const {
    return model().row(rowOf(bookingId)).cells[column];
}

void BookingUiFixture::tick(const QString& bookingId) {
    QTableView* view = table()->table()->view();
    const QModelIndex index = model().index(rowOf(bookingId), table()->tickColumn());
    // visualRect() depends on the scroll position, so the row is brought into view before the
    // point to click is worked out.
    view->scrollTo(index);
    auto* delegate = qobject_cast<BookingTableDelegate*>(view->itemDelegate());
    // A failed ASSERT in a helper leaves just the helper; the calling test goes on.
    ASSERT_NE(delegate, nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, delegate->tickRect(view->visualRect(index)).center());
    settle();
}

void BookingUiFixture::clickRow(const QString& bookingId, int column) {
    QTableView* view = table()->table()->view();
    const QModelIndex index = model().index(rowOf(bookingId), column);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    settle();
}

bool BookingUiFixture::press(QWidget* widget, const QString& text) {
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        // Visibility is judged relative to `widget`, so a button counts even if the window around
        // it is not shown.
        if (button->isVisibleTo(widget) && button->text() == text) {
            // The loop ends with the first match, because the click may rebuild the children and
            // leave the list stale. True means that a button was found: a disabled one ignores
            // click().
            button->click();
            settle();
            return true;
        }
    }
    return false;
}

}  // namespace zelmo::test
