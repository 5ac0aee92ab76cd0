/*
 * Plays the backend for the routing page and gives tests the means to open it, press its buttons
 * and read what it wrote. Requests reach answer() through the transport's handler, which chooses a
 * reply from the method and the last part of the path. The rows are looked up when a request
 * arrives, so a test may change them between requests. The row builders give complete rows that a
 * test then adjusts.
 */
#include "routing_ui_fixture.h"

#include "features/routing/presentation/routing_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QUrlQuery>

namespace zelmo::test {

RoutingUiFixture::RoutingUiFixture() : ScreenFixture(QStringLiteral("7a1e2d3c-0000-4000-8000-00000000000a")) {
    // Set before the container, router and sign-in start, so that requests sent during those steps
    // are answered too.
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    startContainer({});
    startRouter({QStringLiteral("/"), QStringLiteral("/routing")}, QStringLiteral("/routing"));
    signIn(AppRole::superAdmin);
}

RoutingUiFixture::~RoutingUiFixture() {
    // Dialogs go first, while the screen they were opened over still exists.
    closeDialogs();
    closeScreen();
}

void RoutingUiFixture::closeDialogs() {
    // Closing one dialog can bring up or uncover another, so the search is repeated after
    // settling. The limit of three rounds keeps a dialog that refuses to close from hanging the
    // teardown.
    for (int round = 0; round < 3; ++round) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                dialog->reject();
            }
        }
        settle();
    }
}

RoutingScreen* RoutingUiFixture::openRouting(int width, int height) {
    // Requests from sign-in are already counted here. If there were 4, the wait below ends at 7,
    // so only those sent after this point satisfy it.
    const std::size_t before = transport->requests.size();
    screen = ScreenFixture::open<RoutingScreen>(width, height);
    waitFor([this, before] { return transport->requests.size() >= before + 3; });
    settle();
    return screen;
}

supabase::HttpResponse RoutingUiFixture::answer(const supabase::HttpRequest& request) {
    // A path such as /rest/v1/holidays gives "holidays", and a GET of it gives the key "GET
    // holidays".
    const QString table = request.url.path().section(QLatin1Char('/'), -1);
    const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + table;
    // Checked ahead of the tables, so a test can make reads of a table fail while its writes still
    // succeed, or the reverse.
    if (failing.contains(key)) {
        return supabase::test::jsonReply(500, Json{{"message", "boom"}, {"code", "XX000"}});
    }
    const QUrlQuery query(request.url);
    if (request.method == "GET") {
        if (table == QLatin1String("phone_numbers")) {
            // The same table is read in two ways: a query with an "or" filter gets usingGroup, and
            // any other gets the full list of numbers.
            return supabase::test::jsonReply(200, query.hasQueryItem(QStringLiteral("or")) ? usingGroup : numberRows);
        }
        if (table == QLatin1String("ring_groups")) {
            return supabase::test::jsonReply(200, groupRows);
        }
        if (table == QLatin1String("holidays")) {
            return supabase::test::jsonReply(200, holidayRows);
        }
        if (table == QLatin1String("profiles")) {
            return supabase::test::jsonReply(200, agentRows);
        }
        // A table not named above reads as empty rather than as an error.
        return supabase::test::jsonReply(200, Json::array());
    }
    if (table == QLatin1String("phone_numbers") && request.method == "PATCH") {
        // The filter arrives as "eq.n1"; dropping its first three characters leaves "n1", which
        // goes back as the one updated row.
        return supabase::test::jsonReply(200, Json::array({{{"id", query.queryItemValue(QStringLiteral("id")).mid(3).toStdString()}}}));
    }
    return supabase::test::jsonReply(201, nullptr);
}

Json RoutingUiFixture::numberRow(const QString& id, const QString& number) {
    return Json{{"id", id.toStdString()},
                {"phone_number", number.toStdString()},
                {"caller_id_name", nullptr},
                {"assigned_user_id", nullptr},
                {"routing_type", "voicemail"},
                {"routing_target", nullptr},
                {"forward_number", nullptr},
                {"ring_timeout", 20},
                {"timezone", "America/New_York"},
                {"after_hours_routing", nullptr},
                {"after_hours_target", nullptr},
                {"voicemail_greeting", nullptr},
                {"whisper_message", nullptr},
                {"supports_voice", true},
                {"profiles", nullptr},
                {"business_hours", Json::array()}};
}

Json RoutingUiFixture::groupRow(const QString& id, const QString& name, const QString& strategy, const QStringList& memberNames,
                                bool active) {
    Json members = Json::array();
    // Priorities follow the order of memberNames and start at 1, since the count goes up before
    // its first use.
    int priority = 0;
    for (const QString& member : memberNames) {
        ++priority;
        members.push_back(Json{{"id", QStringLiteral("%1-m%2").arg(id).arg(priority).toStdString()},
                               {"ring_group_id", id.toStdString()},
                               {"user_id", QStringLiteral("u-%1").arg(member.section(QLatin1Char(' '), 0, 0).toLower()).toStdString()},
                               {"priority", priority},
                               {"profiles", {{"full_name", member.toStdString()}, {"presence", "available"}, {"extension", nullptr}}}});
    }
    return Json{{"id", id.toStdString()},       {"name", name.toStdString()}, {"strategy", strategy.toStdString()},
                {"ring_timeout", 20},           {"is_active", active},        {"ring_group_members", members}};
}

Json RoutingUiFixture::agentRow(const QString& id, const QString& name, const std::optional<QString>& extension) {
    return Json{{"id", id.toStdString()},
                {"full_name", name.toStdString()},
                {"extension", extension ? Json(extension->toStdString()) : Json(nullptr)}};
}

bool RoutingUiFixture::press(QWidget* widget, const QString& text) {
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        // Hidden and disabled buttons are passed over, so a later match that can be pressed is
        // still found.
        if ((button->text() == text || button->toolTip() == text) && button->isVisible() && button->isEnabled()) {
            button->click();
            settle();
            // Returns straight after the click, which may have destroyed other buttons in the list
            // being walked.
            return true;
        }
    }
    return false;
}

// The bodies keep the order in which sent() lists the requests; the result is empty when none
// matched, which lets a test check that nothing was saved.
std::vector<Json> RoutingUiFixture::written(const QString& table, const QByteArray& method) const {
    std::vector<Json> bodies;
    for (const supabase::HttpRequest& request : sent(QLatin1Char('/') + table, method)) {
        bodies.push_back(bodyOf(request));
    }
    return bodies;
}

}  // namespace zelmo::test
