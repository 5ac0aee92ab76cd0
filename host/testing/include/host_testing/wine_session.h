#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace zelmo::host::testing {

// Runs the Windows build's programs under Wine, in a prefix private to the build folder (booted once,
// on first use) and on an X display of the session's own, large enough (2560x1600) for a window of
// 168 DPI. Ending the session waits for the prefix's server to end, killing it when it does not, and
// then stops the display, so nothing outlives a test. One session at a time per prefix.
// A benchmark can keep the prefix's server running between programs, as it runs on a user's machine
// after the first start; the session then ends it with `wineserver -k`, which also ends the prefix's
// service processes (killing the server alone would leave them behind).
class WineSession {
public:
    // What is missing to run the Windows programs here (Wine, Xvfb, the cross-build); "" when nothing.
    static QString missingTool();

    WineSession();
    ~WineSession();
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;

    // Starts the display and boots the prefix when it is new. On failure, error() says why.
    bool start();
    QString error() const { return m_error; }
    // ":N", for watching and capturing the programs' windows.
    QString display() const;

    // Keeps the prefix's server running when no program is (`wineserver -p`) until endServer() or
    // the session's end.
    bool keepServerAlive();
    // Ends the prefix's server and its service processes; the next program starts them again (cold).
    bool endServer();

    // The DPI that programs started from now on see.
    bool setLogPixels(int dpi);

    // Starts `program`, a file of the Windows build folder, with `arguments` from that folder; the
    // stub engine logs to `stubLog`.
    void launch(QProcess& process, const QString& program, const QStringList& arguments, const QString& stubLog);
    // The program's exit code once it ends within `timeout`; otherwise it is killed and -1 given.
    static int exitCodeOf(QProcess& process, std::chrono::milliseconds timeout);

private:
    bool startDisplay();
    bool bootPrefix();
    bool runTool(const QString& tool, const QStringList& arguments, std::chrono::milliseconds timeout);

    QProcessEnvironment m_environment;
    QProcess m_xvfb;
    QString m_display;
    QString m_error;
    bool m_serverKept = false;
};

}  // namespace zelmo::host::testing
