#pragma once

#include <QString>

namespace zelmo {

// An e-mail address as accounts are keyed by it: trimmed and in lower case.
inline QString normalisedEmail(const QString& email) { return email.trimmed().toLower(); }

}  // namespace zelmo
