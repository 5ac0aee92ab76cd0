#include "contacts_ui_fixture.h"

#include "core/utils/phone/phone.h"
#include "features/auth/application/session_controller.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_dropdown.h"

#include "routing/route.h"
#include "state/override.h"
#include "supabase/memory_session_store.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace zelmo::test {
namespace {

Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

// The value of `column=eq.value` in a request's query, if any.
std::optional<QString> equalTo(const supabase::HttpRequest& request, const QString& column) {
    const QUrlQuery query(request.url);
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
            {"last_contacted_at",
             lastContactedAt ? Json(lastContactedAt->toUTC().toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr)},
            {"created_at", "2026-01-05T10:00:00Z"},
            {"assigned", assignedName ? Json{{"full_name", assignedName->toStdString()}} : Json(nullptr)}};
}

SoftphoneLineState ContactsTestLine::build(state::Ref&) {
    SoftphoneLineState ready;
    ready.status = SoftphoneLineState::Status::registered;
    return ready;
}

QCoro::Task<> ContactsTestLine::dial(QString number) {
    dialled << number;
    co_return;
}

ContactsUiFixture::ContactsUiFixture() : transport(std::make_shared<supabase::test::FakeTransport>()) {
    clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC));
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    const qint64 expiresAt = clock.now().toSecsSinceEpoch() + 3600;
    const Json session{{"access_token", "access"}, {"token_type", "bearer"}, {"expires_in", 3600},
                       {"expires_at", expiresAt}, {"refresh_token", "refresh"},
                       {"user", {{"id", kOwnId.toStdString()}}}};
    client = std::make_unique<supabase::SupabaseClient>(
        QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
        supabase::ClientOptions{.autoRefreshToken = false,
                                .sessionStore = std::make_shared<supabase::MemorySessionStore>(
                                    QByteArray::fromStdString(session.dump())),
                                .clock = &clock,
                                .transport = transport});
    zelmo::testing::await(client->auth().initialize());
    Profile::Fields agent;
    agent.id = kOwnId;
    agent.fullName = QStringLiteral("Dana Demo");
    agent.role = AppRole::agent;
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        state::overrideWithValue(supabaseClientProvider, client.get()),
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(appClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(databaseRevisionProvider, 0),
        state::overrideWithValue(currentProfileProvider, std::optional<Profile>(Profile(agent))),
        state::overrideWith(softphoneLineProvider, [] { return std::make_shared<ContactsTestLine>(); }),
    });
    auto page = [](const QString& path) {
        return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
    };
    router = std::make_unique<routing::Router>(
        std::vector<routing::RouteNode>{page(QStringLiteral("/")), page(QStringLiteral("/contacts")),
                                        page(QStringLiteral("/calling")), page(QStringLiteral("/call-history")),
                                        page(QStringLiteral("/sms"))},
        routing::RouterOptions{.initialLocation = QStringLiteral("/contacts")});
}

ContactsUiFixture::~ContactsUiFixture() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(widget)) {
            widget->hide();
        }
    }
    closeScreen();
}

ContactsTestLine& ContactsUiFixture::line() {
    return static_cast<ContactsTestLine&>(container->notifier(softphoneLineProvider));
}

void ContactsUiFixture::closeScreen() {
    delete screen;
    screen = nullptr;
    settle();
}

void ContactsUiFixture::show(QWidget* next, int width, int height) {
    delete screen;
    screen = next;
    if (!window->layout()) {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    window->layout()->addWidget(screen);
    resizeWindow(width, height);
    settleLoads();
}

void ContactsUiFixture::settleLoads() {
    // The fake backend answers at once; a few turns of the loop deliver every load.
    for (int turn = 0; turn < 5; ++turn) {
        settle();
    }
}

ContactRow ContactsUiFixture::person(const QString& id, const QString& name, const QString& phone) {
    ContactRow row;
    row.id = id;
    row.fullName = name;
    row.phonePrimary = phone;
    return row;
}

void ContactsUiFixture::choose(AppDropdown* dropdown, int index) {
    dropdown->combo()->setCurrentIndex(index);
    emit dropdown->combo()->activated(index);
    settle();
}

bool ContactsUiFixture::waitFor(const std::function<bool()>& done) { return zelmo::testing::pumpUntil(done, 300); }

std::vector<supabase::HttpRequest> ContactsUiFixture::sent(const QString& pathEnd, const QByteArray& method) const {
    std::vector<supabase::HttpRequest> matching;
    for (const supabase::HttpRequest& request : transport->requests) {
        if (request.url.path().endsWith(pathEnd) && (method.isEmpty() || request.method == method)) {
            matching.push_back(request);
        }
    }
    return matching;
}

Json ContactsUiFixture::bodyOf(const supabase::HttpRequest& request) { return Json::parse(request.body.toStdString()); }

QStringList ContactsUiFixture::textsIn(const QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (label->isVisibleTo(widget) && !label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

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
    const Json written = bodyOf(request);
    for (const auto& [key, value] : written.items()) {
        row[key] = value;
    }
    return row;
}

supabase::HttpResponse ContactsUiFixture::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    for (const QString& down : failing) {
        if (path.endsWith(down)) {
            return serverError();
        }
    }
    const bool object = supabase::test::headerOf(request, "Accept").contains("vnd.pgrst.object");
    if (path.endsWith(QStringLiteral("/contacts"))) {
        if (request.method == "GET") {
            const std::optional<QString> id = equalTo(request, QStringLiteral("id"));
            Json rows = Json::array();
            for (const ContactRow& contact : contacts) {
                if (!id || contact.id == *id) {
                    rows.push_back(contact.toJson());
                }
            }
            return supabase::test::jsonReply(200, rows);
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
    if (path.endsWith(QStringLiteral("/contact_notes")) && request.method == "GET") {
        return supabase::test::jsonReply(200, notes);
    }
    return supabase::test::jsonReply(request.method == "POST" ? 201 : 200, Json::array());
}

}  // namespace zelmo::test
