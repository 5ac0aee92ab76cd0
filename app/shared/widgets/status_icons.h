#pragma once

#include "shared/widgets/material_icons.h"

#include <QHash>
#include <QIcon>

namespace zelmo {

// The icons of a status enumeration in their own colours, each made once, so that a table's unchanged
// row compares equal on a refresh and is not repainted.
class StatusIcons {
public:
    template <class Status>
    const QIcon& of(const Status& status) {
        auto icon = m_icons.find(status.index());
        if (icon == m_icons.end()) {
            icon = m_icons.insert(status.index(), MaterialIcons::icon(status.icon(), status.color()));
        }
        return *icon;
    }

private:
    QHash<int, QIcon> m_icons;
};

}  // namespace zelmo
