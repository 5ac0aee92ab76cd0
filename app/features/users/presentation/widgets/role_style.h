#pragma once

#include "features/auth/domain/app_role.h"

#include <QColor>
#include <QString>

namespace zelmo {

// How a role looks in user administration: its colour (pills, the form's explainer) and the sentence
// that says what it may do.
class RoleStyle {
public:
    RoleStyle() = delete;

    static QColor color(AppRole role);
    static QString description(AppRole role);
};

}  // namespace zelmo
