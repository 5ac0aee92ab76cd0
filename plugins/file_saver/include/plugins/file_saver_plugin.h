/*
 * Ties one method channel to one FileSaver: calls arrive in handle(), which answers with the saved
 * path or throws a channel error.
 */
#pragma once

#include "engine/method_channel.h"
#include "engine/plugin.h"
#include "native_plugin_entry_points.h"
#include "plugins/file_saver.h"

namespace zelmo::plugins {

class FileSaverPlugin : public engine::Plugin {
public:
    FileSaverPlugin(engine::BinaryMessenger& messenger, QDir folder);

private:
    QCoro::Task<QCborValue> handle(const engine::MethodCall& call);

    engine::MethodChannel m_channel;
    FileSaver m_saver;
};

}  // namespace zelmo::plugins
