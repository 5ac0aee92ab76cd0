// telephony-sim: the telephony stand-in as a program, for running the application against it.
#include "telephony_sim/control_server.h"
#include "telephony_sim/provider/demo_account.h"
#include "telephony_sim/telephony_stand_in.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <functional>

namespace {

// The gateway's base URL for webhooks: the option's value, else the first line of the file (read at
// each delivery, since the gateway may start after the stand-in).
std::function<QString()> webhookTarget(QString url, QString file) {
    // A given URL wins over a file. With neither option the returned function yields the empty
    // url, so the caller gets something callable in each case.
    if (!url.isEmpty() || file.isEmpty()) {
        return [url] { return url; };
    }
    // The path is captured by value because the function outlives this call, and the file is
    // opened afresh on each use, so an edited first line takes effect without a restart.
    return [file] {
        QFile source(file);
        // At most 4096 bytes are read, and trimming drops the line break that readLine keeps. A
        // file that cannot be opened yet gives an empty string instead of an error.
        return source.open(QIODevice::ReadOnly) ? QString::fromUtf8(source.readLine(4096)).trimmed() : QString();
    };
}

// "name=port" lines, written once every port is bound, so a reader never sees a partial file.
bool writePortFile(const QString& path, const QList<std::pair<const char*, quint16>>& ports) {
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit, so
    // returning early leaves an older port file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (const auto& [name, port] : ports) {
        // The pair "provider" and 8080 becomes the line "provider=8080". Write results are not
        // checked here because commit reports an earlier write error.
        file.write(QByteArray(name) + '=' + QByteArray::number(port) + '\n');
    }
    return file.commit();
}

}  // namespace

// Startup runs in a fixed order: options, signalling server, optional control port, account state,
// provider port, port file. A step that fails prints its reason to stderr and ends the program
// with 1, so the event loop starts only after the requested steps have succeeded.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Telephony provider stand-in (loopback only)"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption tokenOption(QStringLiteral("token"), QStringLiteral("A login token to accept."),
                                         QStringLiteral("token"));
    const QCommandLineOption modeOption(QStringLiteral("mode"),
                                        QStringLiteral("Registration: normal, shortcut, silent or failing."),
                                        QStringLiteral("mode"), QStringLiteral("normal"));
    // This option has no default value, since its mere presence decides whether the control port
    // is opened.
    const QCommandLineOption controlOption(QStringLiteral("control-port"),
                                           QStringLiteral("Loopback HTTP port for driving the stand-in by hand."),
                                           QStringLiteral("port"));
    const QCommandLineOption mediaOption(QStringLiteral("media"),
                                         QStringLiteral("Answer and place calls with real audio (a sine tone)."));
    const QCommandLineOption toneOption(QStringLiteral("tone"), QStringLiteral("The tone's frequency in Hz."),
                                        QStringLiteral("hz"), QStringLiteral("440"));
    // Both names set the same option, so the lookups below work whichever one was typed.
    const QCommandLineOption providerOption(QStringList{QStringLiteral("provider-port"), QStringLiteral("provider-api-port")},
                                            QStringLiteral("Loopback port of the provider's HTTP API."),
                                            QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption stateOption(QStringLiteral("state"),
                                         QStringLiteral("Folder keeping the provider account's state."),
                                         QStringLiteral("dir"));
    const QCommandLineOption secretsOption(
        QStringLiteral("secrets"), QStringLiteral("Folder holding TELNYX_API_KEY and TELNYX_WEBHOOK_KEY."),
        QStringLiteral("dir"));
    const QCommandLineOption webhookOption(QStringLiteral("webhook-url"),
                                           QStringLiteral("The gateway's base URL, for webhooks."), QStringLiteral("url"));
    const QCommandLineOption webhookFileOption(
        QStringLiteral("webhook-url-file"),
        QStringLiteral("A file whose first line is the gateway's base URL, read at each delivery."),
        QStringLiteral("file"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("File receiving the bound ports as name=port lines."),
                                            QStringLiteral("file"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Give the account the demo credentials and the demo contacts' far ends (kept if set), and "
                       "hold a recording for every id starting with \"demo-rec-\"."));
    parser.addOptions({portOption, tokenOption, modeOption, controlOption, mediaOption, toneOption, providerOption,
                       stateOption, secretsOption, webhookOption, webhookFileOption, portFileOption, demoOption});
    // process() ends the program itself for --help or an unknown option, so the code below only
    // sees a command line that parsed.
    parser.process(app);

    zelmo::telsim::ProviderApi::Options providerOptions;
    providerOptions.stateDir = parser.value(stateOption);
    providerOptions.secretsDir = parser.value(secretsOption);
    zelmo::telsim::TelephonyStandIn standIn(providerOptions, zelmo::Clock::system());
    zelmo::telsim::SignallingServer& server = standIn.signalling();
    zelmo::telsim::ProviderApi& provider = standIn.provider();
    // values() returns each occurrence of --token, so the option can be repeated to accept several
    // tokens. Without it the loop does nothing.
    for (const QString& token : parser.values(tokenOption)) {
        server.acceptToken(token);
    }
    const QString mode = parser.value(modeOption);
    using zelmo::telsim::RegistrationMode;
    // Text other than the three names compared here selects normal registration, which is also the
    // option's default.
    server.setRegistrationMode(mode == QLatin1String("shortcut") ? RegistrationMode::shortcut
                               : mode == QLatin1String("silent") ? RegistrationMode::silent
                               : mode == QLatin1String("failing") ? RegistrationMode::failing
                                                                   : RegistrationMode::normal);
    server.setMediaEnabled(parser.isSet(mediaOption));
    bool toneValid = false;
    const double toneHz = parser.value(toneOption).toDouble(&toneValid);
    // Both limits are themselves refused, and text that is not a number is caught by toneValid.
    // The check also runs without --media, where the default of 440 passes.
    if (!toneValid || toneHz <= 0 || toneHz >= 24000) {
        QTextStream(stderr) << "telephony-sim: the tone must be between 0 and 24000 Hz\n";
        return 1;
    }
    server.setToneFrequency(toneHz);
    // Tokens, registration mode, media and tone are set before this call, so the first client
    // already meets the configured server.
    if (!server.listen(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "telephony-sim: cannot listen\n";
        return 1;
    }
    QTextStream out(stdout);
    // Qt::endl flushes, so a process reading this output through a pipe sees the line at once. The
    // port comes from the server, not from the option, because the option may be 0.
    out << "telephony-sim listening on ws://127.0.0.1:" << server.port() << Qt::endl;
    out << "call reports on http://127.0.0.1:" << server.port() << "/call_report" << Qt::endl;
    zelmo::telsim::ControlServer control(server, &standIn);
    // Stays 0 when no control port was asked for, and the port file then says "control=0".
    quint16 controlPort = 0;
    if (parser.isSet(controlOption)) {
        controlPort = control.listen(static_cast<quint16>(parser.value(controlOption).toUInt()));
        if (controlPort == 0) {
            QTextStream(stderr) << "telephony-sim: cannot open the control port\n";
            return 1;
        }
        out << "control on http://127.0.0.1:" << controlPort << Qt::endl;
    }
    provider.webhooks().setTarget(webhookTarget(parser.value(webhookOption), parser.value(webhookFileOption)));
    // The saved state is loaded before the demo account is installed, because the demo keeps
    // values that are already set and must therefore see them first.
    if (QString error; !provider.load(&error)) {
        QTextStream(stderr) << "telephony-sim: " << error << "\n";
        return 1;
    }
    // The installer runs only when --demo is given, since the left side of the condition is tested
    // first. Without the option the account stays as loaded.
    if (parser.isSet(demoOption) && !zelmo::telsim::installDemoAccount(provider.account())) {
        QTextStream(stderr) << "telephony-sim: cannot save the demo account\n";
        return 1;
    }
    standIn.recordings().setDemo(parser.isSet(demoOption));
    // The provider port opens after the webhook target, account and recordings are set up, so a
    // client cannot reach a half-prepared account. A result of 0 means the port could not be
    // opened.
    if (provider.listen(static_cast<quint16>(parser.value(providerOption).toUInt())) == 0) {
        QTextStream(stderr) << "telephony-sim: cannot open the provider port\n";
        return 1;
    }
    out << "provider API on http://127.0.0.1:" << provider.port() << Qt::endl;
    // This comes after the last listen call because the ports are known only then.
    if (parser.isSet(portFileOption) &&
        !writePortFile(parser.value(portFileOption), {{"signalling", server.port()},
                                                      {"provider", provider.port()},
                                                      {"control", controlPort}})) {
        QTextStream(stderr) << "telephony-sim: cannot write the port file\n";
        return 1;
    }
    // Blocks until the application quits, which keeps the servers on main's stack alive while they
    // are in use.
    return app.exec();
}
