/*
 * Sets up the contacts tests with a signed-in agent, a router, a fake softphone line and a fake
 * backend. The constructor hands the transport a handler that passes each request to `answer`,
 * which picks a reply by the end of the path and builds it from the fixture's current fields.
 * Tests therefore steer the backend by changing those fields and loading again. Writes are
 * answered with the merged row, but they do not change `contacts`.
 */
#include "contacts_ui_fixture.h"

#include "row_values.h"

#include "core/utils/phone/phone.h"

#include <QDialog>
#include <QUrlQuery>

namespace zelmo::test {
namespace {

// The value of `column=eq.value` in a request's query, if any.
std::optional<QString> equalTo(const supabase::HttpRequest& request, const QString& column) {
    const QUrlQuery query(request.url);
    // A filter such as "eq.c1" gives "c1". A column that is absent reads as an empty string, which
    // lacks the prefix and so gives no value.
    const QString value = query.queryItemValue(column, QUrl::FullyDecoded);
    return value.startsWith(QStringLiteral("eq.")) ? std::optional(value.mid(3)) : std::nullopt;
}

supabase::HttpResponse serverError() {
    return supabase::test::jsonReply(500, {{"code", "XX000"}, {"message", "boom"}});
}

}  // namespace

const QString ContactsUiFixture::kOwnId = QStringLiteral("6f1e2d3c-0000-4000-8000-000000000001");

Json ContactRow::toJson() const {
    Json tagList = Json::array();
    for (const QString& tag : tags) {
        tagList.push_back(tag.toStdString());
    }
    // A missing phone becomes null, while a number that cannot be normalised becomes an empty
    // string, so the two cases stay distinct in the reply.
    const auto e164 = [](const std::optional<QString>& phone) {
        return phone ? Json(Phone::toE164(*phone).value_or(QString()).toStdString()) : Json(nullptr);
    };
    return {{"id", id.toStdString()},
            {"full_name", fullName.toStdString()},
            {"company", textOrNull(company)},
            {"phone_primary", textOrNull(phonePrimary)},
            {"phone_mobile", textOrNull(phoneMobile)},
            {"phone_alt", textOrNull(phoneAlt)},
            {"phone_primary_e164", e164(phonePrimary)},
            {"phone_mobile_e164", e164(phoneMobile)},
            {"phone_alt_e164", e164(phoneAlt)},
            {"email", textOrNull(email)},
            {"street", nullptr},
            {"city", textOrNull(city)},
            {"state", textOrNull(state)},
            {"zip", textOrNull(zip)},
            {"country", nullptr},
            {"timezone", textOrNull(timezone)},
            {"tags", tagList},
            {"status", status.toStdString()},
            {"source", nullptr},
            {"assigned_user_id", textOrNull(assignedUserId)},
            {"is_dnc", isDnc},
            {"sms_opted_out", smsOptedOut},
            {"custom_fields", Json::object()},
            {"last_contacted_at", timeOrNull(lastContactedAt)},
            {"created_at", "2026-01-05T10:00:00Z"},
            {"assigned", nameOrNull(assignedName, "full_name")}};
}

ContactsUiFixture::ContactsUiFixture() : ScreenFixture(kOwnId) {
    // Set before anything else starts, so that no request can go out without an answer. The
    // handler captures `this` and so sees later changes to the fixture's fields.
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    startContainer({
        state::overrideWith(softphoneLineProvider, [] { return std::make_shared<FakeSoftphoneLine>(true); }),
    });
    startRouter({QStringLiteral("/"), QStringLiteral("/contacts"), QStringLiteral("/calling"),
                 QStringLiteral("/call-history"), QStringLiteral("/sms")},
                QStringLiteral("/contacts"));
    signIn(AppRole::agent);
}

ContactsUiFixture::~ContactsUiFixture() {
    // Dialogs and menus are windows of their own. Dialogs a test left open are hidden first, and
    // only then is the screen beneath them closed.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(widget)) {
            widget->hide();
        }
    }
    closeScreen();
}

// The cast is valid because the constructor overrides this provider with a `FakeSoftphoneLine`.
FakeSoftphoneLine& ContactsUiFixture::line() {
    return static_cast<FakeSoftphoneLine&>(container->notifier(softphoneLineProvider));
}

// Adds the wait for loads to the base version, so a test may read loaded data as soon as this
// returns.
void ContactsUiFixture::show(QWidget* next, int width, int height) {
    ScreenFixture::show(next, width, height);
    settleLoads();
}

// A reply may set off another request, so one turn is not enough. A longer chain of loads than
// five turns can deliver would need a higher count here.
void ContactsUiFixture::settleLoads() {
    // The fake backend answers at once; a few turns of the loop deliver every load.
    for (int turn = 0; turn < 5; ++turn) {
        settle();
    }
}

// Sets only the three given fields; the rest keep the defaults of `ContactRow`. The number is
// stored exactly as passed.
ContactRow ContactsUiFixture::person(const QString& id, const QString& name, const QString& phone) {
    ContactRow row;
    row.id = id;
    row.fullName = name;
    row.phonePrimary = phone;
    return row;
}

// Builds the row a write returns. An update starts from the contact named in the query, an insert
// from a default row with the id "c-new", and the fields of the body are laid over it last, so
// they win. The normalised phone columns are not worked out again for a changed number.
Json ContactsUiFixture::writtenRow(const supabase::HttpRequest& request) {
    Json row = ContactRow{}.toJson();
    if (const std::optional<QString> id = equalTo(request, QStringLiteral("id"))) {
        for (const ContactRow& contact : contacts) {
            if (contact.id == *id) {
                row = contact.toJson();
            }
        }
    } else {
        row["id"] = "c-new";
    }
    // Kept in a named variable because `items()` only refers to the object; a temporary would be
    // gone while the loop still reads it.
    const Json written = bodyOf(request);
    for (const auto& [key, value] : written.items()) {
        row[key] = value;
    }
    return row;
}

supabase::HttpResponse ContactsUiFixture::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    // Checked before the routes, so a path listed here fails for reads and writes alike.
    for (const QString& down : failing) {
        if (path.endsWith(down)) {
            return serverError();
        }
    }
    // With this media type the client asks for a single object instead of an array. It decides the
    // shape of the reply to a contact write below.
    const bool object = supabase::test::headerOf(request, "Accept").contains("vnd.pgrst.object");
    if (path.endsWith(QStringLiteral("/contacts"))) {
        if (request.method == "GET") {
            // The id is the only filter applied. Search text, status and tag in the query have no
            // effect, so a test that filters must set `contacts` to the expected result itself.
            const std::optional<QString> id = equalTo(request, QStringLiteral("id"));
            Json rows = Json::array();
            for (const ContactRow& contact : contacts) {
                if (!id || contact.id == *id) {
                    rows.push_back(contact.toJson());
                }
            }
            return supabase::test::jsonReply(200, rows);
        }
        // Refuses inserts only; an update still goes through while `insertRefusal` is set.
        if (request.method == "POST" && insertRefusal) {
            return supabase::test::jsonReply(409, *insertRefusal);
        }
        const Json row = writtenRow(request);
        return supabase::test::jsonReply(request.method == "POST" ? 201 : 200, object ? row : Json::array({row}));
    }
    if (path.endsWith(QStringLiteral("/rpc/contact_tags"))) {
        Json list = Json::array();
        for (const QString& tag : tags) {
            list.push_back(tag.toStdString());
        }
        return supabase::test::jsonReply(200, list);
    }
    if (path.endsWith(QStringLiteral("/call_logs"))) {
        return supabase::test::jsonReply(200, calls);
    }
    if (path.endsWith(QStringLiteral("/sms_logs"))) {
        return supabase::test::jsonReply(200, messages);
    }
    // Only reading is handled here, so adding a note falls through to the general reply at the
    // end.
    if (path.endsWith(QStringLiteral("/contact_notes")) && request.method == "GET") {
        return supabase::test::jsonReply(200, notes);
    }
    // Whatever has no route of its own succeeds with an empty array: 201 for a POST, 200
    // otherwise.
    return supabase::test::jsonReply(request.method == "POST" ? 201 : 200, Json::array());
}

}  // namespace zelmo::test
