/*
 * Sets up an empty widget that paints no background and ignores the mouse.
 */
#include "shared/widgets/toast_lane.h"

namespace zelmo {

ToastLane::ToastLane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("toastLane"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

}  // namespace zelmo
