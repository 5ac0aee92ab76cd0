/*
 * Offers saving to the user's download folder as the single method "saveFile". The bytes and the
 * wanted name come with the call, and the answer is the full path, whose file name may differ from
 * the one asked for.
 */
#include "plugins/file_saver_plugin.h"

#include "engine/plugin_registrar.h"

#include <QStandardPaths>

namespace zelmo::plugins {

FileSaverPlugin::FileSaverPlugin(engine::BinaryMessenger& messenger, QDir folder)
    : m_channel(messenger, QStringLiteral("zelmo/file_saver")), m_saver(std::move(folder)) {
    m_channel.setMethodCallHandler([this](const engine::MethodCall& call) { return handle(call); });
}

QCoro::Task<QCborValue> FileSaverPlugin::handle(const engine::MethodCall& call) {
    if (call.method != QLatin1String("saveFile")) {
        throw engine::ChannelError::notImplemented(call.method);
    }
    // A name that is not a string reads as empty, and the saver then uses "file".
    const QString path = m_saver.save(call.argument(QStringLiteral("name")).toString(),
                                      call.argument(QStringLiteral("extension")).toString(),
                                      call.argument(QStringLiteral("bytes")).toByteArray());
    // The empty path carries no reason, so all failures share one error code.
    if (path.isEmpty()) {
        throw engine::ChannelError(QStringLiteral("write_failed"), QStringLiteral("the file could not be saved"));
    }
    co_return path;
}

}  // namespace zelmo::plugins

extern "C" void zelmo_file_saver_plugin_register(ZelmoPluginRegistrarRef ref) {
    auto* registrar = zelmo::engine::PluginRegistrar::fromRef(ref);
    // The folder is fixed at registration; the saver creates it on the first save if needed.
    registrar->addPlugin(std::make_unique<zelmo::plugins::FileSaverPlugin>(
        registrar->messenger(), QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))));
}
