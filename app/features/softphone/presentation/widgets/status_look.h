#pragma once

#include "features/softphone/domain/softphone_status.h"
#include "features/softphone/presentation/widgets/softphone_icons.h"

#include <QColor>

namespace zelmo::detail {

// The colour and icon that tell a registration status at a glance: green ready, amber on its way,
// red failed, grey not connected.
struct StatusLook {
    QColor color;
    SoftphoneIcons::Glyph icon;

    static StatusLook of(SoftphoneStatus status);
};

}  // namespace zelmo::detail
