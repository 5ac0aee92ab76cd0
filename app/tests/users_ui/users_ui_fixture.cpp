/*
 * Plays the backend for the users screen tests and wraps what they do with the screen. The
 * constructor installs a handler that answers requests by the end of their path, building the list
 * from the rows and applying the role and search filters found in the query. Rows, replies and the
 * failure flag are read at the time of each request, so a test can change them midway. The
 * remaining helpers open the screen, pick out recorded requests, read the toast and close dialogs.
 */
#include "users_ui_fixture.h"

#include "core/data/json_values.h"
#include "features/users/presentation/users_screen.h"

#include "../../../libs/supabase/tests/fake_transport.h"

#include <QAbstractButton>
#include <QUrlQuery>

namespace zelmo::test {
namespace {

// Keeps an absent key (nullopt) apart from one with an empty value, because an absent filter lets
// every row through.
std::optional<QString> queryValue(const supabase::HttpRequest& request, const QString& key) {
    const QUrlQuery query(request.url);
    return query.hasQueryItem(key) ? std::optional(query.queryItemValue(key, QUrl::FullyDecoded)) : std::nullopt;
}

// Whether a row passes the list's search: the text between the first pair of "*" of its "or" filter.
bool matchesSearch(const Json& row, const QString& orFilter) {
    const qsizetype start = orFilter.indexOf(u'*');
    // In "x.*ann*,y" the stars are at 2 and 6, so three characters from position 3 are taken:
    // "ann".
    const QString needle = orFilter.mid(start + 1, orFilter.indexOf(u'*', start + 1) - start - 1).toLower();
    for (const char* column : {"full_name", "email", "extension"}) {
        // Extension is null for users without one, and converting a null to a string would throw,
        // so the type is checked first.
        if (row[column].is_string() && QString::fromStdString(row[column]).toLower().contains(needle)) {
            return true;
        }
    }
    return false;
}

}  // namespace

const QString UsersUiFixture::kOwnId = QStringLiteral("5e1f0000-0000-4000-8000-000000000001");

// The email is built from the first word of the name in lower case, so searching for a first name
// matches that column too. An assigned number sets both its id and the nested phone_numbers
// object; without one, both are null.
Json UserRow::toJson() const {
    return {{"id", id.toStdString()},
            {"full_name", name.toStdString()},
            {"email", (name.section(u' ', 0, 0).toLower() + QStringLiteral("@zelmo.test")).toStdString()},
            {"role", role.toStdString()},
            {"avatar_url", nullptr},
            {"extension", textOrNull(extension)},
            {"agent_type", nullptr},
            {"contact_number", nullptr},
            {"presence", presence.toStdString()},
            {"telnyx_credential_id", textOrNull(credentialId)},
            {"sip_username", textOrNull(sipUsername)},
            {"assigned_number_id", number ? Json("num-" + id.toStdString()) : Json(nullptr)},
            {"is_active", active},
            {"last_seen_at", nullptr},
            {"phone_numbers", number ? Json{{"phone_number", number->toStdString()}} : Json(nullptr)}};
}

UsersUiFixture::UsersUiFixture() : ScreenFixture(kOwnId) {
    // Installed before the container starts and the user signs in, so that requests from either
    // already get an answer. A derived test may still fill the rows in its own constructor, since
    // they are read only when the list is requested.
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    startContainer({});
    startRouter({QStringLiteral("/"), QStringLiteral("/users")}, QStringLiteral("/users"));
    signIn(AppRole::superAdmin, kOwnId);
}

UsersUiFixture::~UsersUiFixture() {
    // Dialogs go first, while the screen that may have opened them still exists.
    closeDialogs();
    closeScreen();
}

supabase::HttpResponse UsersUiFixture::answer(const supabase::HttpRequest& request) const {
    const QString path = request.url.path();
    if (path.endsWith(QStringLiteral("/create-user"))) {
        return supabase::test::jsonReply(createReply.first, createReply.second);
    }
    if (path.endsWith(QStringLiteral("/provision-sip-credential"))) {
        return supabase::test::jsonReply(provisionReply.first, provisionReply.second);
    }
    if (path.endsWith(QStringLiteral("/profiles"))) {
        if (listFails) {
            return supabase::test::jsonReply(500, Json{{"message", "boom"}, {"code", "XX000"}});
        }
        const std::optional<QString> role = queryValue(request, QStringLiteral("role"));
        const std::optional<QString> search = queryValue(request, QStringLiteral("or"));
        Json listed = Json::array();
        for (const UserRow& row : rows) {
            const Json json = row.toJson();
            // Both filters must pass, and a missing one passes. An agent row matches only the role
            // value "eq.agent".
            if ((!role || *role == QStringLiteral("eq.") + row.role) && (!search || matchesSearch(json, *search))) {
                listed.push_back(json);
            }
        }
        return supabase::test::jsonReply(200, listed);
    }
    // Any other path succeeds with an empty list, so requests these tests do not care about cause
    // no errors.
    return supabase::test::jsonReply(200, Json::array());
}

UsersScreen* UsersUiFixture::openUsers(int width, int height) {
    screen = open<UsersScreen>(width, height);
    // The condition never holds, so this simply gives the first load time to run before settling.
    waitFor([] { return false; }, 50);
    settle();
    return screen;
}

std::vector<Json> UsersUiFixture::calls(const QString& function) const {
    std::vector<Json> bodies;
    for (const supabase::HttpRequest& request : sent(QStringLiteral("/") + function)) {
        bodies.push_back(bodyOf(request));
    }
    return bodies;
}

// Opening the screen already causes reads, so compare counts before and after an action instead of
// expecting a fixed number.
int UsersUiFixture::listReads() const { return int(sent(QStringLiteral("/profiles")).size()); }

// Gives an empty string when no toast is up and otherwise the first one only, so an older toast
// can hide a newer one.
QString UsersUiFixture::toastText() const { return toasts().isEmpty() ? QString() : toasts().first()->message(); }

// Clicks the first visible, enabled button whose text matches exactly, and returns false if there
// is none.
bool UsersUiFixture::press(QWidget* widget, const QString& text) {
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled() && button->text() == text) {
            button->click();
            return true;
        }
    }
    return false;
}

void UsersUiFixture::closeDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
            // Rejecting takes the dismiss route, so closing a leftover confirmation does not
            // accept it.
            dialog->reject();
        }
    }
    settle();
}

}  // namespace zelmo::test
