// telephony-sim: the telephony stand-in as a program, for running the application against it.
#include "telephony_sim/control_server.h"
#include "telephony_sim/signalling_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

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
    const QCommandLineOption controlOption(QStringLiteral("control-port"),
                                           QStringLiteral("Loopback HTTP port for driving the stand-in by hand."),
                                           QStringLiteral("port"));
    const QCommandLineOption mediaOption(QStringLiteral("media"),
                                         QStringLiteral("Answer and place calls with real audio (a sine tone)."));
    const QCommandLineOption toneOption(QStringLiteral("tone"), QStringLiteral("The tone's frequency in Hz."),
                                        QStringLiteral("hz"), QStringLiteral("440"));
    parser.addOptions({portOption, tokenOption, modeOption, controlOption, mediaOption, toneOption});
    parser.process(app);

    zelmo::telsim::SignallingServer server;
    for (const QString& token : parser.values(tokenOption)) {
        server.acceptToken(token);
    }
    const QString mode = parser.value(modeOption);
    using zelmo::telsim::RegistrationMode;
    server.setRegistrationMode(mode == QLatin1String("shortcut") ? RegistrationMode::shortcut
                               : mode == QLatin1String("silent") ? RegistrationMode::silent
                               : mode == QLatin1String("failing") ? RegistrationMode::failing
                                                                   : RegistrationMode::normal);
    server.setMediaEnabled(parser.isSet(mediaOption));
    bool toneValid = false;
    const double toneHz = parser.value(toneOption).toDouble(&toneValid);
    if (!toneValid || toneHz <= 0 || toneHz >= 24000) {
        QTextStream(stderr) << "telephony-sim: the tone must be between 0 and 24000 Hz\n";
        return 1;
    }
    server.setToneFrequency(toneHz);
    if (!server.listen(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "telephony-sim: cannot listen\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "telephony-sim listening on ws://127.0.0.1:" << server.port() << Qt::endl;
    out << "call reports on http://127.0.0.1:" << server.port() << "/call_report" << Qt::endl;
    zelmo::telsim::ControlServer control(server);
    if (parser.isSet(controlOption)) {
        const quint16 controlPort = control.listen(static_cast<quint16>(parser.value(controlOption).toUInt()));
        if (controlPort == 0) {
            QTextStream(stderr) << "telephony-sim: cannot open the control port\n";
            return 1;
        }
        out << "control on http://127.0.0.1:" << controlPort << Qt::endl;
    }
    return app.exec();
}
