#pragma once

#include "base/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelmo::telsim {

// An answer of the provider API in its v2 shapes: `{"data": …}` on success, and
// `{"errors": [{"code", "title", "detail"}]}` on failure. A few answers are a bare text instead
// (a login token): `body` then holds that text as a JSON string. A file (recording audio) is sent
// as `file`, with `body` unused.
struct ProviderResponse {
    int status = 200;
    Json body;
    QByteArray contentType = QByteArrayLiteral("application/json");
    std::optional<QByteArray> file;
    // No answer at all: the connection is closed instead.
    bool drop = false;

    static ProviderResponse data(Json data, int status = 200);
    static ProviderResponse text(const QString& text, int status = 200);
    static ProviderResponse fileOf(QByteArray bytes, QByteArray contentType);
    static ProviderResponse error(int status, const char* code, const char* title, const QString& detail);

    // The stock errors every endpoint shares.
    static ProviderResponse unauthorized();
    static ProviderResponse notFound();
    static ProviderResponse methodNotAllowed();
    static ProviderResponse tooLarge();
    static ProviderResponse invalidBody(const QString& detail);
    // A failure scripted by a test (any status), with the scripted text when there is one.
    static ProviderResponse scripted(int status, const QString& detail = {});
    static ProviderResponse dropped();

    bool isFile() const { return file.has_value(); }
    bool isText() const { return !isFile() && !contentType.startsWith("application/json"); }
    QByteArray bytes() const;
};

}  // namespace zelmo::telsim
