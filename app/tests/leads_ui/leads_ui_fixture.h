#pragma once

#include "fake_softphone_line.h"
#include "screen_fixture.h"

#include "features/booking/application/booking_form_opener_provider.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace zelmo {
class DataTable;
class LeadsScreen;
class LeadTable;
struct CellAction;
}

namespace zelmo::test {

// The values of a "leads" row the tests vary; the rest is filled in.
struct LeadRow {
    QString id{};
    QString status = QStringLiteral("new");
    std::optional<QString> name = QStringLiteral("Ada Lovelace");
    std::optional<QString> phone = QStringLiteral("+12125550101");
    std::optional<QString> company{};
    std::optional<QString> email{};
    std::optional<QString> batch = QStringLiteral("March list");
    std::optional<QString> agent = QStringLiteral("Ben Agent");
    std::optional<QString> category{};
    qint64 attempts = 0;
    std::optional<QDateTime> lastAttemptAt{};
    std::optional<QDateTime> callbackAt{};
    std::optional<QString> notes{};
    Json extra = Json::object();
    bool contactIsDnc = false;
    bool smsOptedOut = false;

    Json toJson() const;
};

// The leads page's world: the backend answers from the rows the tests set, the signed-in profile is the
// test's choice, the softphone line is steered and the booking form is optional.
class LeadsUiFixture : public ScreenFixture {
public:
    // The signed-in user, and the agent of every assigned lead.
    static const QString kOwnId;

protected:
    LeadsUiFixture();

    // The page in the window, once it has asked for its rows.
    LeadsScreen* open(int width = 1280, int height = 800);
    void closeScreen();

    // What the backend answers.
    Json leadRows = Json::array();
    Json batchRows = Json::array();
    // Paths that fail: as if the network were down, or with a database error.
    QStringList unreachable;
    bool updatesFail = false;
    // The booking form the page may open; none hides the booking actions. Set before open().
    BookingFormOpener bookingForm;

    // The bodies of the lead updates, oldest first.
    std::vector<Json> updates() const;
    // How many times the leads were read.
    int leadReads() const;
    QString lastLeadQuery() const;

    QString toastText() const;

    // The page's table and its painted cells.
    LeadTable* leadTable() const;
    DataTable* dataTable() const;
    // The row showing the lead with this id (-1 when none does).
    int rowOf(const QString& leadId) const;
    // The actions cell's buttons of that row, by id.
    CellAction action(const QString& leadId, const QString& actionId) const;
    QStringList actionIds(const QString& leadId) const;
    // Clicks as a user would: the row's outcome picker, or one of its buttons.
    void clickOutcome(const QString& leadId);
    void clickAction(const QString& leadId, const QString& actionId);
    // The outcome menu that is open, if any.
    QMenu* outcomeMenu() const;
    // The column titles, in order.
    QStringList columnTitles() const;

    std::shared_ptr<FakeSoftphoneLine> line;
    LeadsScreen* screen = nullptr;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
};

}  // namespace zelmo::test
