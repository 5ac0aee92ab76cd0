/*
 * Passes links from the platform's deep link client to the auth client. The constructor connects
 * the signal for later links, and start reads the initial link, turns on watching and only then
 * takes that link. Both routes end in take, which logs a standard exception and does not pass it
 * on.
 */
#include "core/data/session_link_listener.h"

#include "core/utils/async/while_alive.h"
#include "supabase/auth_client.h"

#include <QLoggingCategory>

#include <exception>

namespace zelmo {
namespace {

Q_LOGGING_CATEGORY(lcLinks, "zelmo.auth.links")

}  // namespace

SessionLinkListener::SessionLinkListener(engine::BinaryMessenger& messenger, supabase::AuthClient& auth, QObject* parent)
    : QObject(parent), m_links(messenger), m_auth(auth) {
    // The returned task is dropped; a QCoro task starts at once and runs on without it.
    connect(&m_links, &DeepLinksClient::linkReceived, this, [this](const QUrl& link) { take(link); });
}

QCoro::Task<> SessionLinkListener::start() {
    QUrl initial;
    try {
        QCoro::Task<QUrl> reading = m_links.initialLink();
        initial = co_await whileAlive(this, std::move(reading));
    } catch (const OwnerGone&) {
        // This has to leave the coroutine, because the steps below use members of the listener.
        throw;
    } catch (const std::exception& error) {
        // Any other failure counts as no initial link, so later links are still followed.
        qCInfo(lcLinks) << "No initial link:" << error.what();
    }
    // Comes before the initial link is taken, so that watching does not wait for that sign-in.
    m_links.watch();
    if (!initial.isEmpty()) {
        QCoro::Task<> taking = take(initial);
        co_await std::move(taking);
    }
}

// `link` is taken by value because the coroutine can outlast the signal's argument.
QCoro::Task<> SessionLinkListener::take(QUrl link) {
    try {
        QCoro::Task<bool> reading = m_auth.sessionFromLink(std::move(link));
        co_await std::move(reading);
    } catch (const std::exception& error) {
        // The link itself may hold a one-time code, so only the reason is written.
        qCWarning(lcLinks) << "A sign-in link was refused:" << error.what();
    }
}

}  // namespace zelmo
