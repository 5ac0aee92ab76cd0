/*
 * Turns a count into badge text, capped to stay short.
 */
#include "shell/badge_count.h"

namespace zelmo {

QString BadgeCount::label(int count) { return count > 99 ? QStringLiteral("99+") : QString::number(count); }

}  // namespace zelmo
