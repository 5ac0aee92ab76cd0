/*
 * Builds an isolated place to run Windows programs and takes it down again. start() launches Xvfb,
 * puts its display into m_environment and then boots the Wine prefix; the tools and programs
 * started later take their environment from there, so start() comes before them. runTool() runs a
 * helper to its end within a time limit, while launch() leaves the running program to the caller's
 * QProcess. m_serverKept tells the destructor how the prefix's server has to be ended.
 */
#include "host_testing/wine_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace zelmo::host::testing {

namespace {

using namespace std::chrono_literals;

const QString kWindowsBuild = QStringLiteral(ZELMO_WINDOWS_BUILD_DIR);
// Derived from the constant above: constants in one file are initialised in the order they are
// defined, so this order has to stay.
const QString kPrefix = kWindowsBuild + QStringLiteral("/wine-prefix");
// Written once the prefix has been booted completely.
const QString kBootedMarker = kPrefix + QStringLiteral("/.booted");

int milliseconds(std::chrono::milliseconds timeout) { return static_cast<int>(timeout.count()); }

}  // namespace

// Names the first tool that is not on the PATH, and looks for the cross-build only once the tools
// are all there.
QString WineSession::missingTool() {
    for (const char* tool : {"wine", "wineboot", "wineserver", "Xvfb", "import"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            return QString::fromLatin1(tool);
        }
    }
    if (!QFile::exists(kWindowsBuild + QStringLiteral("/marlinvox.exe"))) {
        return QStringLiteral("the MinGW-w64 cross-build (marlinvox.exe)");
    }
    return {};
}

WineSession::WineSession() : m_environment(QProcessEnvironment::systemEnvironment()) {
    m_environment.insert(QStringLiteral("WINEPREFIX"), kPrefix);
    m_environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // No .NET or browser engine installer prompts while booting the prefix.
    m_environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
}

// A kept server would not end by itself, so it is killed; otherwise the server gets 30 s to end
// and is killed after that. An empty m_display means the session never got as far as using Wine.
// The display stops last, because programs that are still ending may be drawing on it.
WineSession::~WineSession() {
    if (m_serverKept) {
        endServer();
    } else if (!m_display.isEmpty() && !runTool(QStringLiteral("wineserver"), {QStringLiteral("-w")}, 30s)) {
        runTool(QStringLiteral("wineserver"), {QStringLiteral("-k")}, 10s);
    }
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        m_xvfb.waitForFinished(5000);
    }
}

bool WineSession::start() { return startDisplay() && bootPrefix(); }

QString WineSession::display() const { return m_display; }

bool WineSession::startDisplay() {
    // Xvfb picks a free display itself and writes its number to the given descriptor.
    m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("2560x1600x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    const QDeadlineTimer deadline(30s);
    // One read may bring only part of the line, so this loops until a whole line is there, Xvfb
    // has ended or the time is up.
    while (!m_xvfb.canReadLine() && m_xvfb.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_xvfb.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    // Empty after a time-out or an early exit; otherwise "99\n" becomes 99 and the display ":99".
    const QString number = QString::fromLatin1(m_xvfb.readLine()).trimmed();
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb did not start");
        return false;
    }
    m_display = QLatin1Char(':') + number;
    m_environment.insert(QStringLiteral("DISPLAY"), m_display);
    return true;
}

// The marker is written last, after the server has ended, so an interrupted boot leaves no marker
// and the next session starts again from an empty prefix.
bool WineSession::bootPrefix() {
    if (QFile::exists(kBootedMarker)) {
        return true;
    }
    QDir(kPrefix).removeRecursively();  // a boot cut short leaves a prefix that does not work
    if (!runTool(QStringLiteral("wineboot"), {QStringLiteral("--init")}, 120s) ||
        !runTool(QStringLiteral("wineserver"), {QStringLiteral("-w")}, 60s)) {
        m_error = QStringLiteral("wineboot did not finish");
        return false;
    }
    QFile marker(kBootedMarker);
    return marker.open(QIODevice::WriteOnly);
}

bool WineSession::keepServerAlive() {
    // A server that is still running (it lingers a few seconds after the last program) refuses -p.
    m_serverKept = endServer() && runTool(QStringLiteral("wineserver"), {QStringLiteral("-p")}, 30s);
    return m_serverKept;
}

// The flag is cleared first, so the destructor falls back to waiting even if this fails. Only the
// wait with -w decides the result.
bool WineSession::endServer() {
    m_serverKept = false;
    // -k answers non-zero when no server was running, which is the state wanted as well.
    runTool(QStringLiteral("wineserver"), {QStringLiteral("-k")}, 10s);
    return runTool(QStringLiteral("wineserver"), {QStringLiteral("-w")}, 30s);
}

// Without /f, reg would ask before replacing an existing value, and the call would hang until its
// time-out.
bool WineSession::setLogPixels(int dpi) {
    return runTool(QStringLiteral("wine"),
                   {QStringLiteral("reg"), QStringLiteral("add"), QStringLiteral("HKCU\\Control Panel\\Desktop"),
                    QStringLiteral("/v"), QStringLiteral("LogPixels"), QStringLiteral("/t"), QStringLiteral("REG_DWORD"),
                    QStringLiteral("/d"), QString::number(dpi), QStringLiteral("/f")},
                   30s);
}

void WineSession::launch(QProcess& process, const QString& program, const QStringList& arguments,
                         const QString& stubLog) {
    // A copy, so that one program's log path does not leak into the tools and programs started
    // after it.
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("ZELMO_STUB_LOG"), stubLog);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(kWindowsBuild);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("wine"), QStringList{kWindowsBuild + QLatin1Char('/') + program} + arguments);
}

// A program that could not be started or that crashed also gives -1, so runTool() reports both as
// failure.
int WineSession::exitCodeOf(QProcess& process, std::chrono::milliseconds timeout) {
    if (!process.waitForFinished(milliseconds(timeout))) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool WineSession::runTool(const QString& tool, const QStringList& arguments, std::chrono::milliseconds timeout) {
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(tool, arguments);
    return exitCodeOf(process, timeout) == 0;
}

}  // namespace zelmo::host::testing
