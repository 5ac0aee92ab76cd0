/*
 * Reports animations as disabled only on Windows, when its general UI effect is off.
 */
#include "features/softphone/presentation/animations_disabled_provider.h"

#include <QApplication>

namespace zelmo {

bool platformAnimationsDisabled() {
    return QGuiApplication::platformName() == QLatin1String("windows") && !QApplication::isEffectEnabled(Qt::UI_General);
}

}  // namespace zelmo
