#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>

#include <utility>
#include <vector>

namespace zelmo::seed {

// The seed's few HTTP requests (audio uploads to the gateway's storage, demo calls to the telephony
// stand-in's control port), with a time limit each. Failures throw std::runtime_error naming the
// address without its query; a status outside 2xx counts as a failure.
class SeedHttp {
public:
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    QCoro::Task<QByteArray> post(QUrl url, Headers headers, QByteArray body);

private:
    QNetworkAccessManager m_network;
};

}  // namespace zelmo::seed
