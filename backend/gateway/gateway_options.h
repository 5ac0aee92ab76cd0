#pragma once

#include <QString>
#include <QStringList>

namespace zelmo::gateway {

// Command line of zelmo-gateway:
//   zelmo-gateway keys  --state DIR          prints the project keys as shell exports
//   zelmo-gateway serve --state DIR --db CONNINFO [--port N] [--port-file F] [--access-token-lifetime S]
//                       [--jwt-leeway S] [--max-body BYTES] [--max-rows N]
struct GatewayOptions {
    QString command;
    QString stateDir;
    QString db;
    quint16 port = 0;
    QString portFile;
    int accessTokenLifetime = 3600;
    int jwtLeeway = 30;
    qint64 maxBodyBytes = 12 * 1024 * 1024;
    int maxRows = 1000;

    // Returns an error text, or an empty string when the arguments are usable.
    static QString parse(const QStringList& arguments, GatewayOptions& options);
};

}  // namespace zelmo::gateway
