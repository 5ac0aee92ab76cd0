/*
 * Sends one POST as a coroutine and returns the body of a 2xx answer, turning any other outcome
 * into an exception.
 */
#include "seed_http.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <stdexcept>

namespace zelmo::seed {

// The arguments are taken by value because the coroutine may be suspended after the caller's
// temporaries are gone.
QCoro::Task<QByteArray> SeedHttp::post(QUrl url, Headers headers, QByteArray body) {
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    // Owning the reply here frees it on the throwing path too.
    std::unique_ptr<QNetworkReply> reply(m_network.post(request, body));
    co_await qCoro(reply.get()).waitForFinished();
    // Without an HTTP answer the attribute is empty and gives 0, which also counts as failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        throw std::runtime_error(QStringLiteral("%1 answered %2: %3")
                                     .arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo))
                                     .arg(status)
                                     .arg(QString::fromUtf8(answer.left(300)))
                                     .toStdString());
    }
    co_return answer;
}

}  // namespace zelmo::seed
