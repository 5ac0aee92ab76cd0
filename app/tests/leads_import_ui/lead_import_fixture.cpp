/*
 * Runs the import dialog against an in-process backend. The constructor links the file-saving
 * channel and gives a Supabase client a transport whose handler answers by path and method.
 * start() puts that client, the clock, the profiles and the file picker into a provider container,
 * and openDialog() builds the dialog on it, so the order is start(), openDialog(), then pick() or
 * commit(). Both of these await the dialog's own coroutine and then settle the event loop.
 * Afterwards bodiesTo() reads what was sent from the transport's request log, and toastText()
 * reads what the user was told.
 */
#include "lead_import_fixture.h"

#include "features/attendance/application/monitored_users_provider.h"
#include "features/leads/application/lead_import_categories_provider.h"
#include "features/leads/presentation/lead_import_dialog.h"
#include "features/leads/presentation/lead_import_upload_step.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/file_picker_provider.h"
#include "shared/providers/file_saver_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"

#include "core/notifications/toast_bar.h"
#include "state/override.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

namespace zelmo::test {

const QString LeadImportFixture::kBatchId = QStringLiteral("3f2a9c1d-7b4e-4c2a-9d1e-5a6b7c8d9e0f");
const QString LeadImportFixture::kAgentA = QStringLiteral("a0000000-0000-4000-8000-00000000000a");
const QString LeadImportFixture::kAgentB = QStringLiteral("b0000000-0000-4000-8000-00000000000b");

namespace {

using supabase::HttpRequest;
using supabase::HttpResponse;
using supabase::test::jsonReply;

Profile profile(const QString& id, const QString& name, AppRole role, bool active,
                std::optional<AgentType> type = std::nullopt) {
    Profile::Fields fields;
    fields.id = id;
    fields.fullName = name;
    fields.role = role;
    fields.isActive = active;
    fields.agentType = type;
    return Profile(fields);
}

// import_lead_rows as the backend answers it: every row imported and assigned in turn, except
// rows named "dup" or "dnc".
HttpResponse importChunk(const Json& args) {
    // Only imported rows move the turn on: p_turn 4 with the rows "Ada", "dup", "Ben" answers
    // imported, duplicate, imported and turn 6.
    qint64 turn = args["p_turn"].get<qint64>();
    Json answers = Json::array();
    for (const Json& row : args["p_rows"]) {
        // A null name counts as empty and is imported; get<std::string>() on null would throw. The
        // key itself must be present, because [] on a const object cannot add it.
        const std::string name = row["full_name"].is_string() ? row["full_name"].get<std::string>() : "";
        if (name == "dup") {
            answers.push_back("duplicate");
        } else if (name == "dnc") {
            answers.push_back("dnc");
        } else {
            answers.push_back("imported");
            ++turn;
        }
    }
    return jsonReply(200, {{"answers", answers}, {"turn", turn}});
}

}  // namespace

LeadImportFixture::LeadImportFixture() : transport(std::make_shared<supabase::test::FakeTransport>()) {
    // The two messengers are linked before either end is used: the client speaks on app, the
    // plug-in listens on platform.
    engine::BinaryMessenger::link(app, platform);
    saverPlugin = std::make_unique<plugins::FileSaverPlugin>(platform, QDir(downloads.path()));
    saver = std::make_unique<FileSaverClient>(app);
    transport->handler = [](const HttpRequest& request) {
        const QString path = request.url.path();
        if (path.endsWith(QLatin1String("/lead_batches")) && request.method == "POST") {
            return jsonReply(201, {{"id", kBatchId.toStdString()}});
        }
        if (path.endsWith(QLatin1String("/lead_batches")) && request.method == "PATCH") {
            HttpResponse response;
            response.status = 204;
            return response;
        }
        if (path.endsWith(QLatin1String("/rpc/import_lead_rows"))) {
            return importChunk(Json::parse(request.body.toStdString()));
        }
        // A request the import is not expected to make gets an error, so it cannot pass unnoticed
        // as a success.
        return jsonReply(404, {{"message", "unexpected"}});
    };
    // The fixture keeps its own pointer to the transport, so a test can read the requests or set a
    // latency after the client is built.
    client = std::make_unique<supabase::SupabaseClient>(
        QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
        supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr, .transport = transport});
}

LeadImportFixture::~LeadImportFixture() {
    // The dialog was built on *container, so it goes first, and the event loop runs once more
    // before the container is released. Deleting a null dialog is harmless when openDialog() was
    // not called.
    delete dialog;
    settle();
    container.reset();
    settle();
}

std::vector<Profile> LeadImportFixture::profiles() {
    // Not in name order, and mixed with an admin and an inactive agent, so a list that skips
    // sorting or filtering comes out different.
    return {
        profile(QStringLiteral("c0000000-0000-4000-8000-00000000000c"), QStringLiteral("Zara Admin"), AppRole::admin, true),
        profile(kAgentB, QStringLiteral("Ben Agent"), AppRole::agent, true),
        profile(QStringLiteral("d0000000-0000-4000-8000-00000000000d"), QStringLiteral("Ivy Inactive"), AppRole::agent, false),
        profile(kAgentA, QStringLiteral("Ada Agent"), AppRole::agent, true, AgentType(AgentType::zelmo)),
    };
}

void LeadImportFixture::start(std::vector<LeadCategoryChoice> categories) {
    // The container gets plain pointers to the client, the clock and the saver, which the fixture
    // owns and must keep alive longer than the container. Both clock providers share one clock, so
    // advancing it moves them together.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        state::overrideWithValue(supabaseClientProvider, client.get()),
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(appClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(databaseRevisionProvider, 0),
        state::overrideWithValue(monitoredUsersProvider, profiles()),
        state::overrideWithValue(leadImportCategoriesProvider, std::move(categories)),
        state::overrideWithValue(filePickerProvider, std::shared_ptr<FilePicker>(picker)),
        state::overrideWithValue(fileSaverProvider, saver.get()),
    });
}

LeadImportDialog* LeadImportFixture::openDialog() {
    dialog = new LeadImportDialog(*container, window.get());
    dialog->open();
    settle();
    return dialog;
}

QString LeadImportFixture::writeFile(const QString& name, const QByteArray& bytes) const {
    const QString path = QDir(scratch.path()).filePath(name);
    // QFile flushes and closes as it goes out of scope, so the file is complete when the caller
    // gets its path. An earlier file of the same name is replaced.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

void LeadImportFixture::pick(const QString& path) {
    // Set before the dialog asks, since the fake picker answers at once. It stays set, so asking
    // again yields the same path.
    picker->next = path;
    zelmo::testing::await(dialog->pickFile());
    settle();
}

void LeadImportFixture::commit() {
    // Does not advance the clock. A test that gives the transport a latency starts
    // dialog->commit() itself and moves the clock while it runs.
    zelmo::testing::await(dialog->commit());
    settle();
}

std::optional<QString> LeadImportFixture::toastText() const {
    const QList<ToastBar*> bars = toasts();
    return bars.isEmpty() ? std::nullopt : std::optional<QString>(bars.last()->message());
}

std::vector<Json> LeadImportFixture::bodiesTo(const QString& suffix) const {
    std::vector<Json> bodies;
    for (const supabase::HttpRequest& request : transport->requests) {
        // The method is not looked at, so "/lead_batches" yields the POST body and the PATCH body,
        // in the order sent.
        if (request.url.path().endsWith(suffix)) {
            bodies.push_back(Json::parse(request.body.toStdString()));
        }
    }
    return bodies;
}

}  // namespace zelmo::test
