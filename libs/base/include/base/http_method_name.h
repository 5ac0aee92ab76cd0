#pragma once

#include <QMetaEnum>
#include <QString>

namespace zelmo {

// The name a request line carries for a Qt HTTP server method ("GET", "PATCH"). `Method` is
// QHttpServerRequest::Method; taking it as a parameter keeps this library free of the HTTP server
// module, which only the local servers link.
template <typename Method>
QString httpMethodName(Method method) {
    const char* key = QMetaEnum::fromType<Method>().valueToKey(int(method));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("OTHER");
}

}  // namespace zelmo
