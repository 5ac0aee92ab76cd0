#pragma once

#include "backend_client.h"

#include <QProcess>
#include <QTemporaryDir>

namespace zelmo::backend_tests {

// A second gateway on the test database, for suites that first create tables or functions of their
// own: a gateway reads the schema once, at start, or that run it with limits of their own
// (`arguments`, added to its command line). Talk to it through `client`, whose keys are the fixture
// gateway's; it stops when the object goes.
class FixtureGateway {
public:
    explicit FixtureGateway(const BackendClient& main, const QStringList& arguments = {});
    ~FixtureGateway();
    FixtureGateway(const FixtureGateway&) = delete;
    FixtureGateway& operator=(const FixtureGateway&) = delete;

    bool running() const { return m_process.state() == QProcess::Running && !client.url.isEmpty(); }

    BackendClient client;

private:
    QTemporaryDir m_state;
    QProcess m_process;
};

}  // namespace zelmo::backend_tests
