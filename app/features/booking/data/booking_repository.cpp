/*
 * Translates booking operations into backend requests and turns the JSON replies into domain
 * objects. Lists and category edits work on the tables directly, while stage changes, edit
 * requests and resubmits call database functions, and confirmations invoke a hosted function. Each
 * request runs inside `asAppFailure`, and long lists are read through `PagedReader`. The client
 * and the clock are held by pointer, so both must outlive the requests under way.
 */
#include "features/booking/data/booking_repository.h"

#include "core/data/function_reply.h"
#include "core/data/json_values.h"
#include "core/data/like_pattern.h"
#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"

#include "supabase/order_direction.h"

namespace zelmo {
namespace {

const QString kBookings = QStringLiteral("bookings");
const QString kCategories = QStringLiteral("booking_categories");
const QString kConfirmationFunction = QStringLiteral("send-booking-confirmation");

// `ilike` ignores case, so a search for "smith" also finds "Smith".
supabase::Filter containing(const char* column, const QString& text) {
    return supabase::Filter::ilike(QString::fromLatin1(column), LikePattern::containing(text));
}

}  // namespace

// Every coroutine below copies what it needs before its first suspension and never touches the
// repository afterwards: the provider replaces (and destroys) it on every backend change.

std::optional<supabase::Filter> BookingRepository::searchFilter(const QString& search) {
    // A comma separates the parts of an `or` filter, so one inside the text would split it.
    // "Smith, Ann" becomes "Smith  Ann", with two spaces where the comma and the space were.
    const QString text = QString(search.trimmed()).replace(u',', u' ');
    // Text made of spaces alone gives no filter, so the list is not narrowed.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return supabase::Filter::anyOf(
        {containing("name", text), containing("email", text), containing("number", text), containing("reference", text)});
}

// Conditions are added one at a time and must all hold, so an unset filter field simply leaves its
// condition out. Bookings come back in the order of the rows read, newest first.
QCoro::Task<std::vector<Booking>> BookingRepository::bookings(BookingListFilter filter) const {
    return asAppFailure([this, filter = std::move(filter)]() mutable -> QCoro::Task<std::vector<Booking>> {
        supabase::QueryBuilder query = m_client->from(kBookings).select(QString::fromLatin1(kSelect));
        if (filter.status) {
            // Asking for pending fetches two stages. This keeps the list in step with
            // `statusCounts`, which adds the returned bookings to the pending number.
            if (*filter.status == BookingStatus::pending) {
                query.in(QStringLiteral("booking_status"), {BookingStatus(BookingStatus::pending).wire(),
                                                             BookingStatus(BookingStatus::returned).wire()});
            } else {
                query.eq(QStringLiteral("booking_status"), filter.status->wire());
            }
        }
        if (filter.categoryId) {
            query.eq(QStringLiteral("category_id"), *filter.categoryId);
        }
        if (filter.agentId) {
            query.eq(QStringLiteral("agent_id"), *filter.agentId);
        }
        if (filter.search) {
            if (const auto search = searchFilter(*filter.search)) {
                query.filter(*search);
            }
        }
        query.order(QStringLiteral("created_at"), supabase::descending);
        // Taken out of `this` before the suspension, because the loop below runs when the rows
        // have arrived and the repository may be gone by then.
        const Clock* clock = m_clock;
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        std::vector<Booking> bookings;
        bookings.reserve(rows.size());
        for (const RowReader& row : RowReader::rows(rows, kBookings)) {
            bookings.push_back(Booking::fromMap(row.json(), *clock));
        }
        co_return bookings;
    });
}

QCoro::Task<std::optional<Booking>> BookingRepository::booking(QString id) const {
    return asAppFailure([this, id = std::move(id)]() mutable -> QCoro::Task<std::optional<Booking>> {
        const Clock* clock = m_clock;
        QCoro::Task<Json> read =
            m_client->from(kBookings).select(QString::fromLatin1(kSelect)).eq(QStringLiteral("id"), id).maybeSingle();
        const Json row = co_await std::move(read);
        // A missing row is not a failure here: `maybeSingle` gives null, and the caller gets an
        // empty optional.
        if (row.is_null()) {
            co_return std::nullopt;
        }
        co_return Booking::fromMap(row, *clock);
    });
}

// Gets pending by subtraction. With 10 bookings, 3 of them confirmed and 2 returned, 5 are left
// over; adding the 2 returned makes pending 7. Returned keeps its own entry of 2 as well, so the
// entries add up to 12, more than the total.
QCoro::Task<BookingRepository::StatusCounts> BookingRepository::statusCounts(std::optional<QString> categoryId) const {
    return asAppFailure([this,
                         categoryId = std::move(categoryId)]() mutable -> QCoro::Task<BookingRepository::StatusCounts> {
        // Exact counts on the server (no rows travel, nothing stops at the row cap): all bookings,
        // then each stage but pending; pending is what is left, so unknown stages count there.
        const auto counting = [&](std::optional<BookingStatus> status) {
            supabase::QueryBuilder query = m_client->from(kBookings).select(QStringLiteral("id"));
            // The category narrows the total and each stage alike; otherwise the subtraction would
            // mix bookings of different categories.
            if (categoryId) {
                query.eq(QStringLiteral("category_id"), *categoryId);
            }
            if (status) {
                query.eq(QStringLiteral("booking_status"), status->wire());
            }
            return query.count();
        };
        // All started before the first is awaited.
        QCoro::Task<qint64> all = counting(std::nullopt);
        // Each task is stored beside its stage, so a result can be matched to it when the tasks
        // are awaited in turn.
        std::vector<std::pair<BookingStatus::Value, QCoro::Task<qint64>>> stages;
        for (const BookingStatus::Value status : BookingStatus::all()) {
            if (status != BookingStatus::pending) {
                stages.emplace_back(status, counting(BookingStatus(status)));
            }
        }
        // Starts as the total and loses each stage's count as it comes in.
        qint64 pending = co_await std::move(all);
        StatusCounts counts;
        for (auto& stage : stages) {
            const qint64 count = co_await std::move(stage.second);
            counts[stage.first] = count;
            // The counts come from separate requests, so a booking that moves between them can be
            // counted under two stages. A total of 2 with stage counts of 2 and 1 would leave -1,
            // which the clamp below turns into 0.
            pending -= count;
        }
        // The pending list shows the returned bookings too, and so does its count.
        counts[BookingStatus::pending] = std::max<qint64>(pending, 0) + counts[BookingStatus::returned];
        co_return counts;
    });
}

// A database function makes the move in one call. Its reply is awaited so that a failure surfaces,
// and its content is not used.
QCoro::Task<> BookingRepository::setStatus(QString bookingId, std::optional<QString> note, BookingStatus status) const {
    return asAppFailure([this, bookingId = std::move(bookingId), note = std::move(note),
                         status = std::move(status)]() mutable -> QCoro::Task<> {
        Json args{{"p_booking_id", bookingId.toStdString()},
                  {"p_status", status.wire().toStdString()},
                  {"p_note", textOrNull(note)}};
        QCoro::Task<Json> call = m_client->rpc(QStringLiteral("set_booking_status"), std::move(args)).execute();
        co_await std::move(call);
    });
}

// Moves the bookings one after another in the order given, with no transaction around them. If the
// third of five fails, the first two stay moved and the last two are not tried. An empty list
// sends nothing.
QCoro::Task<> BookingRepository::setStatusBulk(std::vector<QString> bookingIds, std::optional<QString> note,
                                               BookingStatus status) const {
    // A copy: the repository may be replaced while the moves are under way.
    const BookingRepository repository = *this;
    for (const QString& id : bookingIds) {
        QCoro::Task<> move = repository.setStatus(id, note, status);
        co_await std::move(move);
    }
}

// Lists the newest change first. `id` is put in front of the history's own columns because the
// paged reader is told to use that column.
QCoro::Task<std::vector<BookingStatusChange>> BookingRepository::history(QString bookingId) const {
    return asAppFailure([this,
                         bookingId = std::move(bookingId)]() mutable -> QCoro::Task<std::vector<BookingStatusChange>> {
        // Paged: a booking's history has no row limit of its own.
        QCoro::Task<Json> read = PagedReader::readAll(m_client->from(QStringLiteral("booking_status_history"))
                                                          .select(QStringLiteral("id, ") + QString::fromLatin1(kHistorySelect))
                                                          .eq(QStringLiteral("booking_id"), bookingId)
                                                          .order(QStringLiteral("created_at"), supabase::descending),
                                                      QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        std::vector<BookingStatusChange> changes;
        changes.reserve(rows.size());
        for (const RowReader& row : RowReader::rows(rows, QStringLiteral("booking_status_history"))) {
            changes.push_back(BookingStatusChange::fromMap(row.json()));
        }
        co_return changes;
    });
}

// A higher `sort_order` comes first, and equal ones go by name from A to Z: with orders 1, 5 and
// 5, the two fives come first, sorted by name. No condition is put on `is_active`, so inactive
// categories are asked for too.
QCoro::Task<std::vector<BookingCategory>> BookingRepository::categories() const {
    return asAppFailure([this]() -> QCoro::Task<std::vector<BookingCategory>> {
        QCoro::Task<Json> read = m_client->from(kCategories)
                                     .select(QString::fromLatin1(kCategorySelect))
                                     .order(QStringLiteral("sort_order"), supabase::descending)
                                     .order(QStringLiteral("name"), supabase::ascending)
                                     .execute();
        const Json rows = co_await std::move(read);
        std::vector<BookingCategory> categories;
        categories.reserve(rows.size());
        for (const RowReader& row : RowReader::rows(rows, kCategories)) {
            categories.push_back(BookingCategory::fromMap(row.json()));
        }
        co_return categories;
    });
}

// With an id this updates that category, without one it inserts a new one. `created_by` is set on
// insert alone, so a later edit leaves the creator as it was.
QCoro::Task<> BookingRepository::saveCategory(std::optional<QString> id, QString name, QColor color, bool isActive,
                                              int sortOrder) const {
    return asAppFailure([this, id = std::move(id), name = std::move(name), color = std::move(color), isActive,
                         sortOrder]() mutable -> QCoro::Task<> {
        Json values{{"name", name.trimmed().toStdString()},
                    {"color", BookingCategory::toHex(color).toStdString()},
                    {"is_active", isActive},
                    {"sort_order", sortOrder}};
        // The lambda is called on the spot so that `write` can be initialised from either branch.
        // It captures by reference, which holds because it returns before anything is awaited.
        QCoro::Task<Json> write = [&] {
            if (id) {
                return m_client->from(kCategories).update(std::move(values)).eq(QStringLiteral("id"), *id).execute();
            }
            values["created_by"] = textOrNull(m_client->auth().currentUserId());
            return m_client->from(kCategories).insert(std::move(values)).execute();
        }();
        co_await std::move(write);
    });
}

// The reply is not looked at, so an id that matches no category also ends without a failure.
QCoro::Task<> BookingRepository::deleteCategory(QString id) const {
    return asAppFailure([this, id = std::move(id)]() mutable -> QCoro::Task<> {
        QCoro::Task<Json> remove = m_client->from(kCategories).remove().eq(QStringLiteral("id"), id).execute();
        co_await std::move(remove);
    });
}

// Works in two rounds: the category ids first, then one count request for each, so 12 categories
// cost 12 counts on top of the first read. Categories without bookings are left out of the map, so
// a caller must take a missing key as zero.
QCoro::Task<std::map<QString, qint64>> BookingRepository::categoryUsage() const {
    return asAppFailure([this]() -> QCoro::Task<std::map<QString, qint64>> {
        // An exact count per category on the server: no booking rows travel, none stop at the row cap.
        supabase::SupabaseClient* client = m_client;
        QCoro::Task<Json> read = PagedReader::readAll(client->from(kCategories).select(QStringLiteral("id")), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        // All started before the first is awaited.
        std::vector<std::pair<QString, QCoro::Task<qint64>>> counts;
        for (const RowReader& row : RowReader::rows(rows, kCategories)) {
            const QString id = row.requiredText("id");
            // This runs after the first suspension, so it goes through the local `client` and not
            // through `m_client`.
            counts.emplace_back(id, client->from(kBookings).select(QStringLiteral("id")).eq(QStringLiteral("category_id"), id).count());
        }
        std::map<QString, qint64> usage;
        for (auto& category : counts) {
            const qint64 count = co_await std::move(category.second);
            if (count > 0) {
                usage[category.first] = count;
            }
        }
        co_return usage;
    });
}

QCoro::Task<Booking> BookingRepository::createBooking(Json values) const {
    return asAppFailure([this, values = std::move(values)]() mutable -> QCoro::Task<Booking> {
        // An array or a plain value cannot take a named key, so anything but an object is replaced
        // by an empty one and its content is dropped.
        if (!values.is_object()) {
            values = Json::object();
        }
        // Set after the form's values are in place, so the signed-in user becomes the agent even
        // when those values name someone else.
        values["agent_id"] = textOrNull(m_client->auth().currentUserId());
        const Clock* clock = m_clock;
        // `select` makes the insert return the stored row, so the result includes columns that the
        // server fills in.
        QCoro::Task<Json> insert =
            m_client->from(kBookings).insert(std::move(values)).select(QString::fromLatin1(kSelect)).single();
        const Json row = co_await std::move(insert);
        co_return Booking::fromMap(row, *clock);
    });
}

QCoro::Task<> BookingRepository::updateBooking(QString id, Json values) const {
    return asAppFailure([this, id = std::move(id), values = std::move(values)]() mutable -> QCoro::Task<> {
        // The returned key tells a stored update from one the row rules silently matched to nothing.
        QCoro::Task<Json> update = m_client->from(kBookings)
                                       .update(std::move(values))
                                       .eq(QStringLiteral("id"), id)
                                       .select(QStringLiteral("id"))
                                       .execute();
        const Json rows = co_await std::move(update);
        // Without this check an update that stored nothing would end like a successful one, and a
        // caller such as `BookingSave` would go on to resubmit the booking.
        if (!rows.is_array() || rows.empty()) {
            throw AppFailure(QStringLiteral("This booking could not be saved. It may have been removed or you may "
                                            "no longer edit it."),
                             QStringLiteral("not_saved"));
        }
    });
}

// The note is a plain string here, not an optional as in `setStatus`, so an empty one is sent as
// empty text and not as null.
QCoro::Task<> BookingRepository::requestEdit(QString bookingId, QString note) const {
    return asAppFailure([this, bookingId = std::move(bookingId), note = std::move(note)]() mutable -> QCoro::Task<> {
        Json args{{"p_booking_id", bookingId.toStdString()}, {"p_note", note.toStdString()}};
        QCoro::Task<Json> call = m_client->rpc(QStringLiteral("request_booking_edit"), std::move(args)).execute();
        co_await std::move(call);
    });
}

// Only the id is sent, so changed values must be stored with `updateBooking` beforehand, as
// `BookingSave` does. What stage the booking gets is left to the database function.
QCoro::Task<> BookingRepository::resubmit(QString bookingId) const {
    return asAppFailure([this, bookingId = std::move(bookingId)]() mutable -> QCoro::Task<> {
        Json args{{"p_booking_id", bookingId.toStdString()}};
        QCoro::Task<Json> call = m_client->rpc(QStringLiteral("resubmit_booking"), std::move(args)).execute();
        co_await std::move(call);
    });
}

QCoro::Task<ConfirmationSendResult> BookingRepository::sendConfirmation(QString bookingId) const {
    return asAppFailure([this, bookingId = std::move(bookingId)]() mutable -> QCoro::Task<ConfirmationSendResult> {
        Json body{{"booking_id", bookingId.toStdString()}, {"skip_sms", false}};
        QCoro::Task<Json> call = m_client->functions().invoke(kConfirmationFunction, std::move(body));
        const Json reply = co_await std::move(call);
        // The result is built from named fields, so a reply that is not an object is refused
        // before it is parsed.
        if (!reply.is_object()) {
            throw AppFailure(QStringLiteral("The confirmation service returned no result."));
        }
        // The service can report a problem inside a reply that arrived normally. Its text then
        // becomes the message of the failure, and no result is built.
        if (auto error = FunctionReply::errorText(reply)) {
            throw AppFailure(*std::move(error));
        }
        co_return ConfirmationSendResult::fromMap(reply);
    });
}

// Invokes the same function as `sendConfirmation`; the body tells them apart, naming a recipient
// here and no booking. A reply without an error text counts as success, and the rest of it is not
// read.
QCoro::Task<> BookingRepository::sendTestEmail(QString recipient) const {
    return asAppFailure([this, recipient = std::move(recipient)]() mutable -> QCoro::Task<> {
        Json body{{"test_recipient", recipient.toStdString()}, {"preview_category_id", nullptr}};
        QCoro::Task<Json> call = m_client->functions().invoke(kConfirmationFunction, std::move(body));
        const Json reply = co_await std::move(call);
        if (auto error = FunctionReply::errorText(reply)) {
            throw AppFailure(*std::move(error));
        }
    });
}

}  // namespace zelmo
