/*
 * Writes a control's tool tip, with the key spelled the platform's way.
 */
#include "features/softphone/presentation/call_keys.h"

namespace zelmo {

QString CallKeys::toolTip(const QString& action, const QKeySequence& key) {
    return QStringLiteral("%1 (%2)").arg(action, key.toString(QKeySequence::NativeText));
}

}  // namespace zelmo
