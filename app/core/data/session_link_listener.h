#pragma once

#include "platform/deep_links_client.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

namespace zelmo {

namespace supabase {
class AuthClient;
}

// Hands every link that opens the application (the one it started with, and each one that reaches it
// while it runs) to the backend client's auth, which signs in with the code that a sign-in or
// recovery link carries. Any other link changes nothing; a refused one is logged without the link.
class SessionLinkListener : public QObject {
    Q_OBJECT
public:
    SessionLinkListener(engine::BinaryMessenger& messenger, supabase::AuthClient& auth, QObject* parent = nullptr);

    // Reads the initial link, then follows the links that arrive.
    QCoro::Task<> start();

private:
    QCoro::Task<> take(QUrl link);

    DeepLinksClient m_links;
    supabase::AuthClient& m_auth;
};

}  // namespace zelmo
