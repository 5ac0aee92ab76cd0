#include "telephony_ui_fixture.h"

#include "shared/providers/url_launcher_provider.h"
#include "core/notifications/toast_bar.h"

#include "supabase/errors.h"

namespace zelmo::test {

TelephonyUiFixture::TelephonyUiFixture() : ScreenFixture(QStringLiteral("admin-1")) {
    engine::BinaryMessenger::link(m_app, m_platform);
    m_plugin = std::make_unique<engine::MethodChannel>(m_platform, QStringLiteral("zelmo/url_launcher"));
    m_plugin->setMethodCallHandler([this](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        launched.append(QUrl(call.argument(QStringLiteral("url")).toString()));
        co_return launchOpens;
    });
    m_launcher = std::make_unique<UrlLauncherClient>(m_app);
    // Set before the container starts and the user signs in, so that requests from either find it.
    transport->handler = [this](const supabase::HttpRequest& request) { return reply(request); };
    startContainer({state::overrideWithValue(urlLauncherProvider, m_launcher.get())});
    startRouter({QStringLiteral("/"), QStringLiteral("/telnyx-settings"), QStringLiteral("/phone-numbers")},
                QStringLiteral("/telnyx-settings"));
    signIn(AppRole::superAdmin);
}

void TelephonyUiFixture::answer(const QString& pathEnd, Json body, int status) {
    // A second answer for the same path replaces the first.
    replies.insert(pathEnd, {status, std::move(body)});
}

int TelephonyUiFixture::diagnostics(const char* action) const {
    int count = 0;
    for (const supabase::HttpRequest& request : sent(QStringLiteral("/telnyx-diagnostics"))) {
        count += bodyOf(request).value("action", "") == action ? 1 : 0;
    }
    return count;
}

QString TelephonyUiFixture::toastText() const { return toasts().isEmpty() ? QString() : toasts().first()->message(); }

supabase::HttpResponse TelephonyUiFixture::reply(const supabase::HttpRequest& request) const {
    const QString path = request.url.path();
    // Checked first, so an unreachable path fails even when it has an answer.
    for (const QString& down : unreachable) {
        if (path.endsWith(down)) {
            throw supabase::NetworkError(QStringLiteral("connection refused"));
        }
    }
    // The hash has no fixed order, so no two keys should match the same path.
    for (auto it = replies.constBegin(); it != replies.constEnd(); ++it) {
        if (path.endsWith(it.key())) {
            return supabase::test::jsonReply(it->first, it->second);
        }
    }
    return supabase::test::jsonReply(200, Json::array());
}

}  // namespace zelmo::test
