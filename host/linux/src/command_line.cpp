/*
 * Converts the program's arguments to UTF-8, leaving out its name.
 */
#include "host/command_line.h"

#include <QStringDecoder>

namespace zelmo::host {

std::vector<std::string> CommandLine::arguments(int argc, const char* const* argv) {
    std::vector<std::string> result;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder decode(QStringDecoder::System, QStringDecoder::Flag::Stateless);
        // Converting to QString does the decoding, so hasError means something only afterwards.
        const QString text = decode(QByteArrayView(argv[i]));
        result.push_back(decode.hasError() ? std::string() : text.toStdString());
    }
    return result;
}

}  // namespace zelmo::host
