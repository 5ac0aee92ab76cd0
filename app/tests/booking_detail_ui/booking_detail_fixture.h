#pragma once

#include "screen_fixture.h"

#include "features/booking/domain/booking.h"

#include "state/stream_sink.h"

#include <QApplication>
#include <QStringList>

#include <map>
#include <optional>

namespace zelmo {
class BookingDetailPanel;
}

namespace zelmo::test {

// The booking detail's world: a backend holding the bookings the test puts in `bookings` (a stage move
// changes the stored row, as the procedure would), the booking's history, the confirmation service's
// reply, and the booking's change feed, which the test drives through `feed`.
class BookingDetailFixture : public ScreenFixture {
protected:
    static const QString kOwnId;      // the signed-in agent, owner of the booking
    static const QString kBookingId;

    BookingDetailFixture();
    ~BookingDetailFixture() override;

    // A full "bookings" row as the select list reads it, owned by `agentId`.
    static Json bookingRow(BookingStatus status, bool editRequested = false, const QString& agentId = kOwnId);
    // Stores `row` as the backend's booking and opens the panel on it in a window of `width`.
    BookingDetailPanel* openPanel(const Json& row, int width = 1280, int height = 900);
    // Lets the pending requests and their redraws land.
    static void settleLoads();

    template <class D>
    static D* topDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    QString lastToast() const;
    // The texts of the panel's action buttons after "Close".
    static QStringList actionLabels(const BookingDetailPanel* panel);
    static QStringList moveLabels(const BookingDetailPanel* panel);

    std::map<QString, Json> bookings;
    Json history = Json::array();
    int confirmationStatus = 200;
    Json confirmationReply = Json::object();
    // Paths (ends) that fail with a server error.
    QStringList failing;
    // The booking's change feed, once the panel listens to it.
    std::optional<state::StreamSink<int>> feed;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
};

}  // namespace zelmo::test
