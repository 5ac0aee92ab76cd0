#pragma once

#include "base/json.h"

#include <QByteArray>

namespace zelmo::telsim {

// An answer of the provider API in its v2 shapes: `{"data": …}` on success, and
// `{"errors": [{"code", "title", "detail"}]}` on failure.
struct ProviderResponse {
    int status = 200;
    Json body;

    static ProviderResponse data(Json data, int status = 200);
    static ProviderResponse error(int status, const char* code, const char* title, const QString& detail);

    // The stock errors every endpoint shares.
    static ProviderResponse unauthorized();
    static ProviderResponse notFound();
    static ProviderResponse methodNotAllowed();
    static ProviderResponse tooLarge();
    static ProviderResponse invalidBody(const QString& detail);
    // A failure scripted by a test (any status).
    static ProviderResponse scripted(int status);

    QByteArray bytes() const { return QByteArray::fromStdString(body.dump()); }
};

}  // namespace zelmo::telsim
