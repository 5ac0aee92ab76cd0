/*
 * Answers "check" with the current kinds of connection and streams them to a listener when they
 * change. Both paths read currentKinds(), which asks Qt's network information or, failing that,
 * the interfaces. Changes come from Qt's signals or from a poll timer, and both end in
 * publishIfChanged(), which compares with m_lastKinds, the list last sent.
 */
#include "plugins/connectivity_plugin.h"

#include "engine/plugin_registrar.h"

#include <QCborArray>
#include <QNetworkInformation>
#include <QNetworkInterface>

namespace zelmo::plugins {
namespace {

QString kindOf(QNetworkInformation::TransportMedium medium) {
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInformation::TransportMedium::Cellular:
        return QStringLiteral("mobile");
    case QNetworkInformation::TransportMedium::WiFi:
        return QStringLiteral("wifi");
    case QNetworkInformation::TransportMedium::Bluetooth:
        return QStringLiteral("bluetooth");
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return QStringLiteral("other");
}

}  // namespace

ConnectivityPlugin::ConnectivityPlugin(engine::BinaryMessenger& messenger, Clock& clock)
    : m_methods(messenger, QStringLiteral("zelmo/connectivity")),
      m_events(messenger, QStringLiteral("zelmo/connectivity/events")),
      m_clock(clock) {
    // Decided once here: the result selects signals or polling for the plug-in's whole life.
    m_systemBackend = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (m_systemBackend) {
        auto* info = QNetworkInformation::instance();
        // m_connections is the context object and the last member declared, so it is destroyed
        // first, and the signals are cut before the sink and the channels go.
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, &m_connections, [this] { publishIfChanged(); });
        QObject::connect(info, &QNetworkInformation::transportMediumChanged, &m_connections, [this] { publishIfChanged(); });
    }
    m_methods.setMethodCallHandler([this](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        if (call.method != QLatin1String("check")) {
            throw engine::ChannelError::notImplemented(call.method);
        }
        // Leaves m_lastKinds alone; storing the answer there would hide a change from the
        // listener.
        co_return QCborArray::fromStringList(currentKinds());
    });
    m_events.setStreamHandler(
        [this](const QCborValue&, std::shared_ptr<engine::EventSink> sink) {
            m_sink = std::move(sink);
            // The first event goes out at once, and the same list becomes the base for later
            // comparisons.
            m_lastKinds = currentKinds();
            m_sink->success(QCborArray::fromStringList(m_lastKinds));
            // Polling runs only while someone listens, and cancelling ends it.
            if (!m_systemBackend) {
                m_poll = m_clock.periodic(kPollInterval, [this] { publishIfChanged(); });
            }
        },
        [this] {
            m_poll.reset();
            m_sink.reset();
        });
}

ConnectivityPlugin::~ConnectivityPlugin() = default;

QStringList ConnectivityPlugin::currentKinds() const {
    if (!m_systemBackend) {
        return kindsFromInterfaces();
    }
    const auto* info = QNetworkInformation::instance();
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return {QStringLiteral("none")};
    case QNetworkInformation::Reachability::Unknown:
        return kindsFromInterfaces();
    // Any other reachability, even one limited to the local network, counts as connected. The
    // system names a single medium, so this path gives one kind, such as "wifi", where the
    // interfaces could give several.
    default:
        return {kindOf(info->transportMedium())};
    }
}

// Lists the kinds of the interfaces that are up, running and not loopback, each kind once. Two
// wired interfaces and one wireless give "ethernet", "wifi". Mobile and Bluetooth links are not
// told apart here and come out as "other".
QStringList ConnectivityPlugin::kindsFromInterfaces() {
    QStringList kinds;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        QString kind = QStringLiteral("other");
        if (interface.type() == QNetworkInterface::Wifi) {
            kind = QStringLiteral("wifi");
        } else if (interface.type() == QNetworkInterface::Ethernet) {
            kind = QStringLiteral("ethernet");
        }
        if (!kinds.contains(kind)) {
            kinds << kind;
        }
    }
    // Sorted because lists are compared in order: the same interfaces found in another order must
    // not look like a change.
    kinds.sort();
    return kinds.isEmpty() ? QStringList{QStringLiteral("none")} : kinds;
}

void ConnectivityPlugin::publishIfChanged() {
    const QStringList kinds = currentKinds();
    // One change of network can raise both signals; the second finds an equal list and sends
    // nothing.
    if (m_sink && kinds != m_lastKinds) {
        m_lastKinds = kinds;
        m_sink->success(QCborArray::fromStringList(kinds));
    }
}

}  // namespace zelmo::plugins

extern "C" void zelmo_connectivity_plugin_register(ZelmoPluginRegistrarRef ref) {
    auto* registrar = zelmo::engine::PluginRegistrar::fromRef(ref);
    registrar->addPlugin(std::make_unique<zelmo::plugins::ConnectivityPlugin>(registrar->messenger(), zelmo::Clock::system()));
}
