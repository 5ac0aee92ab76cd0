#pragma once

#include "features/softphone/domain/softphone_status.h"

#include <QColor>
#include <QStringView>

namespace zelmo::detail {

// The colour and icon that tell a registration status at a glance: green ready, amber on its way,
// red failed, grey not connected.
struct StatusLook {
    QColor color;
    QStringView icon;  // a glyph of the icon font

    static StatusLook of(SoftphoneStatus status);
};

}  // namespace zelmo::detail
