#pragma once

#include "screen_fixture.h"

#include "features/booking/domain/booking.h"
#include "features/booking/domain/booking_prefill.h"

#include <QApplication>
#include <QMap>

#include <optional>
#include <vector>

namespace zelmo {
class BookingFormDialog;
}

namespace zelmo::test {

// The booking form's world: an agent signed in, a backend that answers from the categories, contacts,
// lead batches and lead sources the tests set, and records what the form writes.
class BookingFormUiFixture : public ScreenFixture {
protected:
    static const QString kOwnId;

    BookingFormUiFixture();
    ~BookingFormUiFixture() override;

    // Opens the form the way the pages do, over a page `width` wide, and returns it once shown with
    // its lists loaded.
    BookingFormDialog* openForm(std::optional<Booking> booking = std::nullopt,
                                std::optional<QString> categoryId = std::nullopt,
                                std::optional<BookingPrefill> prefill = std::nullopt, int width = 1280);
    // The shown form, once there is one.
    static BookingFormDialog* shownForm();
    static void settleLoads();

    // A stored booking of the agent's, as the list reads it.
    Booking storedBooking(const QString& stage, bool editRequested = false) const;
    static Json contactRow(const QString& id, const QString& name, const std::optional<QString>& primary,
                           const std::optional<QString>& mobile, const std::optional<QString>& email,
                           const std::optional<QString>& country, const std::optional<QString>& company = {});

    // The bodies of the writes to "bookings", oldest first, and the stored procedures called.
    std::vector<Json> inserts() const;
    std::vector<Json> updates() const;
    QStringList procedureCalls() const;
    QString toastText() const;

    // What the backend holds and answers.
    Json categoryRows = Json::array();
    Json contactRows = Json::array();
    Json batchRows = Json::array();
    // The lead batch each contact's newest lead came from.
    QMap<QString, QString> sourceOfContact;
    bool categoriesFail = false;
    bool insertsFail = false;
    bool resubmitsFail = false;

    // What the form's "show" completed with.
    std::optional<bool> result;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);

    std::vector<QCoro::Task<>> m_pending;
};

}  // namespace zelmo::test
