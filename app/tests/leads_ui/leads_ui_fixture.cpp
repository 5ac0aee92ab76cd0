#include "leads_ui_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/auth/application/session_controller.h"
#include "features/leads/presentation/lead_table.h"
#include "features/leads/presentation/lead_table_delegate.h"
#include "features/leads/presentation/leads_screen.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/providers/value_notifier.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"

#include "routing/route.h"
#include "state/override.h"
#include "supabase/errors.h"
#include "supabase/memory_session_store.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace zelmo::test {
namespace {

// Who the tests have signed in; the app's own profile provider follows it.
const state::NotifierProvider<ValueNotifier<std::optional<Profile>>> signedInProfileProvider{
    "testLeadsSignedInProfile", ValueNotifier<std::optional<Profile>>::starting(std::nullopt)};

Json timeOrNull(const std::optional<QDateTime>& time) {
    return time ? Json(time->toUTC().toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr);
}

Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

Json nameOrNull(const std::optional<QString>& name, const char* key) {
    return name ? Json{{key, name->toStdString()}} : Json(nullptr);
}

}  // namespace

const QString LeadsUiFixture::kOwnId = QStringLiteral("7a1e2d3c-0000-4000-8000-000000000001");

Json LeadRow::toJson() const {
    return {{"id", id.toStdString()},
            {"batch_id", batch ? Json("b-" + batch->toStdString()) : Json(nullptr)},
            {"contact_id", ("c-" + id).toStdString()},
            {"assigned_agent_id", agent ? Json(LeadsUiFixture::kOwnId.toStdString()) : Json(nullptr)},
            {"category_id", textOrNull(category)},
            {"call_status", status.toStdString()},
            {"attempt_count", attempts},
            {"last_attempt_at", timeOrNull(lastAttemptAt)},
            {"callback_at", timeOrNull(callbackAt)},
            {"notes", textOrNull(notes)},
            {"extra_data", extra},
            {"created_at", "2026-03-01T09:00:00Z"},
            {"lead_batches", nameOrNull(batch, "name")},
            {"booking_categories", nullptr},
            {"agent", nameOrNull(agent, "full_name")},
            {"contact",
             {{"full_name", textOrNull(name)},
              {"phone_primary", textOrNull(phone)},
              {"phone_primary_e164", textOrNull(phone)},
              {"email", textOrNull(email)},
              {"company", textOrNull(company)},
              {"is_dnc", contactIsDnc},
              {"sms_opted_out", smsOptedOut}}}};
}

void TestLine::setReady(bool ready) {
    SoftphoneLineState next;
    next.status = ready ? SoftphoneLineState::Status::registered : SoftphoneLineState::Status::idle;
    setState(next);
}

QCoro::Task<> TestLine::dial(QString number) {
    dialled << number;
    co_return;
}

LeadsUiFixture::LeadsUiFixture() : transport(std::make_shared<supabase::test::FakeTransport>()) {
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
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        state::overrideWithValue(supabaseClientProvider, client.get()),
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(appClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(databaseRevisionProvider, 0),
        state::overrideWith(currentProfileProvider, [](state::Ref& ref) { return ref.watch(signedInProfileProvider); }),
        state::overrideWith(leadBookingFormOpenerProvider, [this](state::Ref&) { return bookingForm; }),
        state::overrideWith(softphoneLineProvider,
                            [this] {
                                line = std::make_shared<TestLine>();
                                return line;
                            }),
    });
    container->notifier(softphoneLineProvider);
    auto page = [](const QString& path) {
        return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
    };
    router = std::make_unique<routing::Router>(
        std::vector<routing::RouteNode>{page(QStringLiteral("/")), page(QStringLiteral("/leads")),
                                        page(QStringLiteral("/calling")), page(QStringLiteral("/sms")),
                                        page(QStringLiteral("/call-history"))},
        routing::RouterOptions{.initialLocation = QStringLiteral("/leads")});
    signIn(AppRole::agent);
}

LeadsUiFixture::~LeadsUiFixture() { closeScreen(); }

LeadsScreen* LeadsUiFixture::open(int width, int height) {
    closeScreen();
    screen = new LeadsScreen(*container, *router, window.get());
    if (!window->layout()) {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    window->layout()->addWidget(screen);
    resizeWindow(width, height);
    waitFor([this] { return !transport->requests.empty(); });
    settle();
    return screen;
}

void LeadsUiFixture::closeScreen() {
    delete screen;
    screen = nullptr;
    settle();
}

void LeadsUiFixture::signIn(std::optional<AppRole> role) {
    std::optional<Profile> profile;
    if (role) {
        Profile::Fields fields;
        fields.id = kOwnId;
        fields.fullName = QStringLiteral("Dana Demo");
        fields.role = *role;
        profile = Profile(fields);
    }
    container->notifier(signedInProfileProvider).set(profile);
    settle();
}

bool LeadsUiFixture::waitFor(const std::function<bool()>& done) { return zelmo::testing::pumpUntil(done, 3000); }

std::vector<supabase::HttpRequest> LeadsUiFixture::sent(const QString& pathEnd, const QByteArray& method) const {
    std::vector<supabase::HttpRequest> matching;
    for (const supabase::HttpRequest& request : transport->requests) {
        if (request.url.path().endsWith(pathEnd) && (method.isEmpty() || request.method == method)) {
            matching.push_back(request);
        }
    }
    return matching;
}

std::vector<Json> LeadsUiFixture::updates() const {
    std::vector<Json> bodies;
    for (const supabase::HttpRequest& request : sent(QStringLiteral("/leads"), "PATCH")) {
        bodies.push_back(Json::parse(request.body.toStdString()));
    }
    return bodies;
}

int LeadsUiFixture::leadReads() const { return int(sent(QStringLiteral("/leads"), "GET").size()); }

QString LeadsUiFixture::lastLeadQuery() const {
    const std::vector<supabase::HttpRequest> reads = sent(QStringLiteral("/leads"), "GET");
    return reads.empty() ? QString() : supabase::test::decodedQuery(reads.back());
}

QString LeadsUiFixture::toastText() const { return toasts().isEmpty() ? QString() : toasts().first()->message(); }

supabase::HttpResponse LeadsUiFixture::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    for (const QString& down : unreachable) {
        if (path.endsWith(down)) {
            throw supabase::NetworkError(QStringLiteral("connection refused"));
        }
    }
    if (path.endsWith(QStringLiteral("/leads"))) {
        if (request.method == "PATCH") {
            return updatesFail ? supabase::test::jsonReply(403, Json{{"code", "42501"},
                                                                    {"message", "permission denied for table leads"},
                                                                    {"details", nullptr},
                                                                    {"hint", nullptr}})
                               : supabase::test::jsonReply(200, Json::array());
        }
        return supabase::test::jsonReply(200, leadRows);
    }
    if (path.endsWith(QStringLiteral("/lead_batches"))) {
        return supabase::test::jsonReply(200, batchRows);
    }
    return supabase::test::jsonReply(200, Json::object());
}

QStringList LeadsUiFixture::statTexts(StatCardRow* row) {
    QStringList cards;
    for (const StatCard* card : row->findChildren<StatCard*>()) {
        QStringList parts;
        for (const QLabel* label : card->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                parts.append(label->text());
            }
        }
        cards.append(parts.join(QLatin1Char('|')));
    }
    return cards;
}

QStringList LeadsUiFixture::buttonTexts(const QWidget* widget) {
    QStringList texts;
    for (const QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(widget) && !button->text().isEmpty()) {
            texts.append(button->text());
        }
    }
    return texts;
}

QStringList LeadsUiFixture::labelTexts(const QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (label->isVisibleTo(widget) && !label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

LeadTable* LeadsUiFixture::leadTable() const { return screen ? screen->table() : nullptr; }

DataTable* LeadsUiFixture::dataTable() const { return leadTable() ? leadTable()->table() : nullptr; }

int LeadsUiFixture::rowOf(const QString& leadId) const { return dataTable()->model()->rowOf(leadId); }

QStringList LeadsUiFixture::actionIds(const QString& leadId) const {
    const DataTableModel& model = *dataTable()->model();
    QStringList ids;
    for (const CellAction& button : model.row(rowOf(leadId)).cells.last().actions) {
        ids.append(button.id);
    }
    return ids;
}

CellAction LeadsUiFixture::action(const QString& leadId, const QString& actionId) const {
    const DataTableModel& model = *dataTable()->model();
    for (const CellAction& button : model.row(rowOf(leadId)).cells.last().actions) {
        if (button.id == actionId) {
            return button;
        }
    }
    ADD_FAILURE() << "no button " << actionId.toStdString();
    return {};
}

void LeadsUiFixture::clickOutcome(const QString& leadId) {
    QTableView* view = dataTable()->view();
    const QModelIndex index = dataTable()->model()->index(rowOf(leadId), leadTable()->outcomeColumn());
    view->scrollTo(index);
    auto* delegate = qobject_cast<LeadTableDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, delegate->pickerRect(view->visualRect(index), index).center());
    settle();
}

void LeadsUiFixture::clickAction(const QString& leadId, const QString& actionId) {
    QTableView* view = dataTable()->view();
    const DataTableModel& model = *dataTable()->model();
    const int row = rowOf(leadId);
    const QModelIndex index = model.index(row, model.columnCount() - 1);
    view->scrollTo(index);
    auto* delegate = qobject_cast<DataTableDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QList<CellAction>& buttons = model.row(row).cells.last().actions;
    for (int n = 0; n < buttons.size(); ++n) {
        if (buttons[n].id == actionId) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, delegate->actionRect(view->visualRect(index), index, n).center());
            settle();
            return;
        }
    }
    ADD_FAILURE() << "no button " << actionId.toStdString();
}

QMenu* LeadsUiFixture::outcomeMenu() const {
    for (QMenu* menu : leadTable()->findChildren<QMenu*>()) {
        if (menu->isVisible()) {
            return menu;
        }
    }
    return nullptr;
}

QStringList LeadsUiFixture::columnTitles() const {
    QStringList titles;
    for (const DataColumn& column : dataTable()->model()->columns()) {
        titles.append(column.title);
    }
    return titles;
}

}  // namespace zelmo::test
