#include <QApplication>
#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// scripts/test starts several local stacks and gives ctest a resources file listing them; a backend test
// holds one of them while it runs (CTEST_RESOURCE_GROUP_0_BACKENDS is "id:N,slots:1"). The test then
// reads that stack's settings, the lines `export NAME=VALUE` that `backend/run start` wrote into its env
// file, in place of the first stack's that the whole run was started with.
bool useAllocatedBackend() {
    const QByteArray allocation = qgetenv("CTEST_RESOURCE_GROUP_0_BACKENDS");
    const QByteArray stacks = qgetenv("ZELMO_TEST_BACKENDS_DIR");
    if (allocation.isEmpty() || stacks.isEmpty()) {
        return true;
    }
    QByteArray id;
    for (const QByteArray& field : allocation.split(',')) {
        if (field.startsWith("id:")) {
            id = field.mid(3);
        }
    }
    QFile env(QString::fromLocal8Bit(stacks + '/' + id + "/env"));
    if (id.isEmpty() || !env.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no settings for the test backend %s in %s\n", allocation.constData(), stacks.constData());
        return false;
    }
    for (QByteArray line : env.readAll().split('\n')) {
        line = line.trimmed();
        if (!line.startsWith("export ")) {
            continue;
        }
        line = line.mid(7);
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0) {
            continue;
        }
        QByteArray value = line.mid(equals + 1);
        if (value.size() >= 2 && value.startsWith('\'') && value.endsWith('\'')) {
            value = value.mid(1, value.size() - 2);
        }
        qputenv(line.left(equals).constData(), value);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!useAllocatedBackend()) {
        return EXIT_FAILURE;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
