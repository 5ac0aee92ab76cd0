#pragma once

#include "engine/method_channel.h"

#include <QCoroTask>
#include <QUrl>

namespace zelmo {

// Opens links in the desktop's browser, mail or phone program, through the URL-launching plug-in.
//
// Channel "zelmo/url_launcher" (method calls, map arguments):
//   canLaunch {url: text} -> bool: whether the link is one the plug-in opens
//   launch    {url: text} -> bool: whether the desktop opened it
// Only http and https links with a host, mailto: and tel: links open; any other link (file:,
// javascript:, custom schemes) is refused with the error "refused".
class UrlLauncherClient {
public:
    explicit UrlLauncherClient(engine::BinaryMessenger& messenger);

    QCoro::Task<bool> canLaunch(const QUrl& url);
    // Throws engine::ChannelError ("refused") for a link of another kind.
    QCoro::Task<bool> launch(const QUrl& url);

private:
    QCoro::Task<bool> call(const QString& method, const QUrl& url);

    engine::MethodChannel m_channel;
};

}  // namespace zelmo
