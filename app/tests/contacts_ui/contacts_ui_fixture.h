#pragma once

#include "../widgets/widget_fixture.h"
#include "../../../libs/supabase/tests/fake_transport.h"

#include "features/auth/domain/profile.h"
#include "shared/widgets/softphone_line.h"

#include "routing/router.h"
#include "state/provider_container.h"
#include "supabase/supabase_client.h"

#include <QApplication>
#include <QDateTime>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {
class AppDropdown;
}

namespace zelmo::test {

// The values of a "contacts" row the tests vary; the rest stays empty.
struct ContactRow {
    QString id;
    QString fullName;
    std::optional<QString> company{};
    std::optional<QString> phonePrimary{};
    std::optional<QString> phoneMobile{};
    std::optional<QString> phoneAlt{};
    std::optional<QString> email{};
    std::optional<QString> city{};
    std::optional<QString> state{};
    std::optional<QString> zip{};
    std::optional<QString> timezone{};
    QStringList tags{};
    QString status = QStringLiteral("active");
    std::optional<QString> assignedUserId{};
    std::optional<QString> assignedName{};
    bool isDnc = false;
    bool smsOptedOut = false;
    std::optional<QDateTime> lastContactedAt{};

    Json toJson() const;
};

// A softphone line the tests steer: registered and idle unless told otherwise; dialled numbers are kept.
class ContactsTestLine : public SoftphoneLine {
public:
    SoftphoneLineState build(state::Ref& ref) override;
    void set(SoftphoneLineState next) { setState(std::move(next)); }
    QCoro::Task<> dial(QString number) override;

    QStringList dialled;
};

// The contacts pages' world: a backend client on a recording transport that answers from the rows the
// tests set, a signed-in agent, the UI clock on a manual clock, a steerable softphone line and a
// router that records where the page sends the user.
class ContactsUiFixture : public WidgetFixture {
protected:
    static const QString kOwnId;

    ContactsUiFixture();
    ~ContactsUiFixture() override;

    // Puts `screen` into the window at the given size (deleting the screen shown before).
    template <class Screen>
    Screen* open(int width, int height = 800) {
        auto* next = new Screen(*container, *router, window.get());
        show(next, width, height);
        return next;
    }
    // Any widget in the window at the given size.
    void show(QWidget* next, int width, int height = 800);
    void closeScreen();
    // Lets the pending loads and their rebuilds land.
    static void settleLoads();

    static ContactRow person(const QString& id, const QString& name, const QString& phone);
    // Picks entry `index` of a drop-down as a user would.
    static void choose(AppDropdown* dropdown, int index);
    // Runs the event loop until `done` (a few seconds at most).
    static bool waitFor(const std::function<bool()>& done);
    // The shown top-level dialog of type D, once one is there.
    template <class D>
    static D* shownDialog() {
        D* found = nullptr;
        waitFor([&found] {
            found = topDialog<D>();
            return found != nullptr;
        });
        return found;
    }
    template <class D>
    static D* topDialog();

    // The requests to a path, oldest first; with a method, only those.
    std::vector<supabase::HttpRequest> sent(const QString& pathEnd, const QByteArray& method = {}) const;
    static Json bodyOf(const supabase::HttpRequest& request);
    // The visible text of every label under `widget`.
    static QStringList textsIn(const QWidget* widget);

    // What the backend holds and answers.
    std::vector<ContactRow> contacts;
    QStringList tags;
    Json calls = Json::array();
    Json messages = Json::array();
    Json notes = Json::array();
    // Paths that fail with a server error.
    QStringList failing;

    std::shared_ptr<supabase::test::FakeTransport> transport;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<routing::Router> router;
    QWidget* screen = nullptr;

    ContactsTestLine& line();

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
    Json writtenRow(const supabase::HttpRequest& request);
};

template <class D>
D* ContactsUiFixture::topDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

}  // namespace zelmo::test
