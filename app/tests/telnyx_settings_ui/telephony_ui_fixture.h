#pragma once

#include "screen_fixture.h"

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "platform/url_launcher_client.h"

#include <QHash>
#include <QUrl>

#include <memory>
#include <utility>

namespace zelmo::test {

// The telephony pages' world: a backend answering each path from `replies` (an empty list when a path
// has none; `unreachable` paths fail as a lost connection), a signed-in super admin and a URL launcher
// whose plug-in side records the links it is asked to open.
class TelephonyUiFixture : public ScreenFixture {
protected:
    TelephonyUiFixture();

    void answer(const QString& pathEnd, Json body, int status = 200);
    // Requests to the diagnostics function with this action.
    int diagnostics(const char* action) const;
    QString toastText() const;
    template <class Dialog>
    Dialog* openDialog() const {
        for (Dialog* dialog : window->findChildren<Dialog*>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    QHash<QString, std::pair<int, Json>> replies;
    QStringList unreachable;
    QList<QUrl> launched;
    bool launchOpens = true;

private:
    supabase::HttpResponse reply(const supabase::HttpRequest& request) const;

    engine::BinaryMessenger m_app;
    engine::BinaryMessenger m_platform;
    std::unique_ptr<engine::MethodChannel> m_plugin;
    std::unique_ptr<UrlLauncherClient> m_launcher;
};

}  // namespace zelmo::test
