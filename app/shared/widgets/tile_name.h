#pragma once

#include "shared/widgets/elided_label.h"

namespace zelmo {

// A list tile's name in strong type, grey while what it names is switched off. It takes no more
// room than its text, so the pills after it follow it; a long name gives way and is cut.
class TileName : public ElidedLabel {
    Q_OBJECT
public:
    TileName(const QString& name, bool active, QWidget* parent = nullptr);
};

}  // namespace zelmo
