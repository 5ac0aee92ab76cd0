#pragma once

#include <QString>

#include <optional>

namespace zelmo::routing {

// Percent-encoding of one URI component (a path segment, a query key or value). Everything but the
// unreserved characters A-Z a-z 0-9 - _ . ! ~ * ' ( ) is encoded as UTF-8 bytes, so a value can
// never add a "/", "?", "&" or "=" to the location it is put in.
class Uri {
public:
    static QString encodeComponent(const QString& text);

    // None when a "%" is not followed by two hex digits or the bytes are not valid UTF-8; callers
    // that act on a decoded value (a redirect target, say) must treat that as "no value".
    // A "+" stays a "+": components are not form-encoded.
    static std::optional<QString> decodeComponent(QStringView text);
};

}  // namespace zelmo::routing
