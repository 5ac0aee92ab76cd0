#pragma once

#include "base/clock.h"
#include "features/booking/domain/booking.h"
#include "features/booking/domain/booking_category.h"
#include "features/booking/domain/booking_status.h"
#include "features/booking/domain/booking_status_change.h"
#include "features/booking/domain/confirmation_send_result.h"

#include "supabase/filter.h"
#include "supabase/supabase_client.h"

#include <QColor>
#include <QCoroTask>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace zelmo {

// What the booking list is narrowed by; every member left unset narrows nothing.
struct BookingListFilter {
    std::optional<QString> search = std::nullopt;
    // The pending stage also lists the returned bookings.
    std::optional<BookingStatus> status = std::nullopt;
    std::optional<QString> categoryId = std::nullopt;
    std::optional<QString> agentId = std::nullopt;
};

// Every backend access of the booking screens: the list and its stage counts, the stage moves, edit
// requests and resubmissions, a booking's history, the categories, creating and updating bookings,
// and the confirmation service. Every failure leaves as an AppFailure. Holds only the client handle
// and the clock: an operation in flight does not need the repository to live on (the provider
// replaces it on every database revision).
class BookingRepository {
public:
    // The columns of every booking read, with the category, the agent and the confirming supervisor.
    static constexpr const char* kSelect =
        "id, reference, category_id, agent_id, contact_id, lead_id, name, age, lt_type, country, civil_status, "
        "number, number_e164, number_note, email, schedule_date, schedule_time, timezone, leads_source, dialer, "
        "remarks, booking_status, email_status, sms_status, submitted_at, confirmed_at, rejection_reason, "
        "return_note, edit_requested, booking_categories(name, color), "
        "agent:profiles!bookings_agent_id_fkey(full_name), confirmed_by:profiles!bookings_confirmed_by_fkey(full_name)";
    static constexpr const char* kCategorySelect = "id, name, color, is_active, sort_order";
    static constexpr const char* kHistorySelect =
        "from_status, to_status, note, created_at, changed_by:profiles(full_name)";
    using ListFilter = BookingListFilter;

    // The number of bookings in every stage, all seven present.
    using StatusCounts = std::map<BookingStatus::Value, qint64>;

    // `client` and `clock` must outlive the repository, its copies and every operation they start.
    explicit BookingRepository(supabase::SupabaseClient* client, Clock& clock = Clock::system())
        : m_client(client), m_clock(&clock) {}

    // Every booking the filter selects, newest first.
    QCoro::Task<std::vector<Booking>> bookings(BookingListFilter filter = {}) const;
    // The booking with that id, or none when it is gone or out of the user's reach.
    QCoro::Task<std::optional<Booking>> booking(QString id) const;
    // Exact counts per stage over every booking the user may read (of one category when given).
    // Unknown stages count as pending, and pending also counts the returned bookings, as its list
    // shows them.
    QCoro::Task<StatusCounts> statusCounts(std::optional<QString> categoryId = std::nullopt) const;

    // Moves the booking through "set_booking_status"; the backend keeps the note as it decides.
    QCoro::Task<> setStatus(QString bookingId, std::optional<QString> note, BookingStatus status) const;
    // setStatus for each booking in turn, in order; stops at the first failure and raises it (the
    // bookings moved before it stay moved).
    QCoro::Task<> setStatusBulk(std::vector<QString> bookingIds, std::optional<QString> note, BookingStatus status) const;
    // The booking's stage history, newest first.
    QCoro::Task<std::vector<BookingStatusChange>> history(QString bookingId) const;

    // Every category, by sort order then name (both descending, nulls last).
    QCoro::Task<std::vector<BookingCategory>> categories() const;
    // Inserts (no id; created by the signed-in user) or updates a category; the name is stored trimmed.
    QCoro::Task<> saveCategory(std::optional<QString> id, QString name, QColor color, bool isActive, int sortOrder) const;
    // Fails with the backend's foreign-key failure while a booking uses the category.
    QCoro::Task<> deleteCategory(QString id) const;
    // Bookings per category id over every booking the user may read, counted exactly on the server;
    // unused categories are absent.
    QCoro::Task<std::map<QString, qint64>> categoryUsage() const;

    // Inserts a booking of the form's columns as the signed-in user's (whatever "agent_id" `values`
    // holds) and returns it as stored, with the backend's reference, stage and times.
    QCoro::Task<Booking> createBooking(Json values) const;
    // Updates the booking's columns; a refused or unmatched update fails, so no caller reports a
    // save that did not happen.
    QCoro::Task<> updateBooking(QString id, Json values) const;
    QCoro::Task<> requestEdit(QString bookingId, QString note) const;
    QCoro::Task<> resubmit(QString bookingId) const;

    // E-mails and texts the client of a confirmed booking; channel failures are in the result.
    QCoro::Task<ConfirmationSendResult> sendConfirmation(QString bookingId) const;
    // One test e-mail to `recipient` through the mail settings in force.
    QCoro::Task<> sendTestEmail(QString recipient) const;

    // The search part of bookings(): none for a blank search; otherwise the trimmed text (commas read
    // as blanks) anywhere in the name, e-mail, number or reference, ignoring case, every character
    // standing for itself.
    static std::optional<supabase::Filter> searchFilter(const QString& search);

private:
    supabase::SupabaseClient* m_client;
    Clock* m_clock;
};

}  // namespace zelmo
