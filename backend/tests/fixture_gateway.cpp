/*
 * Runs a second gateway process on the main client's database with extra arguments, and gives
 * tests a client holding its keys and local address.
 */
#include "fixture_gateway.h"

#include <QFile>

namespace zelmo::backend_tests {

FixtureGateway::FixtureGateway(const BackendClient& main, const QStringList& arguments) : client(main) {
    // Cleared first because the copy still points at the main gateway; an early return then leaves
    // the URL empty.
    client.url.clear();
    const QString db = main.authenticatorDb();
    QProcess keys;
    keys.start(QStringLiteral(ZELMO_GATEWAY_PATH), {QStringLiteral("keys"), QStringLiteral("--state"), m_state.path()});
    if (!keys.waitForFinished()) {
        return;
    }
    const QList<QByteArray> lines = keys.readAllStandardOutput().split('\n');
    // Splits at the first '=' only, so "a=b=" gives "b="; with no '=', indexOf's -1 becomes 0 and
    // the whole line is kept.
    const auto value = [](const QByteArray& line) { return line.mid(line.indexOf('=') + 1); };
    client.anonKey = value(lines.value(0));
    client.serviceKey = value(lines.value(1));
    const QString portFile = m_state.filePath(QStringLiteral("port"));
    m_process.start(QStringLiteral(ZELMO_GATEWAY_PATH), QStringList{QStringLiteral("serve"), QStringLiteral("--state"), m_state.path(),
                                                                    QStringLiteral("--db"), db, QStringLiteral("--port-file"), portFile} +
                                                            arguments);
    // The port file is read only after the process has printed something, within ten seconds.
    if (!m_process.waitForReadyRead(10000)) {
        return;
    }
    QFile port(portFile);
    if (port.open(QIODevice::ReadOnly)) {
        client.url = QStringLiteral("http://127.0.0.1:") + QString::fromUtf8(port.readAll());
    }
}

FixtureGateway::~FixtureGateway() {
    m_process.terminate();
    m_process.waitForFinished();
}

}  // namespace zelmo::backend_tests
