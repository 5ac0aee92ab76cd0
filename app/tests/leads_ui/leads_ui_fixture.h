#pragma once

#include "../widgets/widget_fixture.h"
#include "../../../libs/supabase/tests/fake_transport.h"

#include "features/auth/domain/profile.h"
#include "features/leads/application/lead_booking_form_opener_provider.h"
#include "shared/widgets/softphone_line.h"

#include "routing/router.h"
#include "state/provider_container.h"
#include "supabase/supabase_client.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace zelmo {
class DataTable;
class LeadsScreen;
class LeadTable;
class StatCardRow;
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

// A softphone line the tests steer: ready or not, and what it was asked to dial.
class TestLine : public SoftphoneLine {
public:
    void setReady(bool ready);
    QCoro::Task<> dial(QString number) override;
    QCoro::Task<> connect() override { co_return; }

    QStringList dialled;
};

// The leads page's world: a backend client on a recording transport whose replies the tests set, a
// signed-in profile the test chooses, a steerable softphone line, the UI clock on a manual clock, an
// optional booking form, and a router that records where the page sends the user.
class LeadsUiFixture : public WidgetFixture {
public:
    // The signed-in user, and the agent of every assigned lead.
    static const QString kOwnId;

protected:
    LeadsUiFixture();
    ~LeadsUiFixture() override;

    LeadsScreen* open(int width = 1280, int height = 800);
    void closeScreen();
    void signIn(std::optional<AppRole> role);
    // Runs the event loop until `done` (a few seconds at most).
    static bool waitFor(const std::function<bool()>& done);

    // What the backend answers.
    Json leadRows = Json::array();
    Json batchRows = Json::array();
    // Paths that fail: as if the network were down, or with a database error.
    QStringList unreachable;
    bool updatesFail = false;
    // The booking form the page may open; none hides the booking actions. Set before open().
    LeadBookingFormOpener bookingForm;

    // The requests to a path, oldest first.
    std::vector<supabase::HttpRequest> sent(const QString& pathEnd, const QByteArray& method = {}) const;
    // The bodies of the lead updates, oldest first.
    std::vector<Json> updates() const;
    // How many times the leads were read.
    int leadReads() const;
    QString lastLeadQuery() const;

    // The texts of the stat cards in `row`, as "LABEL|value|caption".
    static QStringList statTexts(StatCardRow* row);
    // The visible texts of the buttons under `widget`.
    static QStringList buttonTexts(const QWidget* widget);
    // The visible text of every label under `widget`.
    static QStringList labelTexts(const QWidget* widget);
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

    std::shared_ptr<supabase::test::FakeTransport> transport;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<routing::Router> router;
    std::shared_ptr<TestLine> line;
    LeadsScreen* screen = nullptr;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
};

}  // namespace zelmo::test
