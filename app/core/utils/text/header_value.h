#pragma once

#include <QString>

namespace zelmo {

// Whether text may stand as an HTTP header's value: a CR, LF or NUL in it could end the header and
// smuggle in another, so such a value is never sent.
inline bool isSafeHeaderValue(const QString& value) {
    return !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(u'\0'));
}

}  // namespace zelmo
