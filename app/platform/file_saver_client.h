#pragma once

#include "engine/method_channel.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace zelmo {

// Saves a file into the user's downloads folder without a dialog, through the file-saving plug-in.
//
// Channel "zelmo/file_saver" (method calls, map arguments):
//   saveFile {name: text, extension: text, bytes: byte string} -> text: the saved file's full path
// The name is reduced to a plain file name (separators and leading dots go, so nothing lands
// outside the downloads folder) and an existing file is never replaced: "report.csv" is saved as
// "report (1).csv" when taken. Error "write_failed" when the file cannot be written.
class FileSaverClient {
public:
    explicit FileSaverClient(engine::BinaryMessenger& messenger);

    // The saved path; throws engine::ChannelError.
    QCoro::Task<QString> saveFile(const QString& name, const QString& extension, const QByteArray& bytes);

private:
    engine::MethodChannel m_channel;
};

}  // namespace zelmo
