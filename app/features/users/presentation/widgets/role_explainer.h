#pragma once

#include "features/auth/domain/app_role.h"
#include "shared/widgets/tinted_box.h"

class QLabel;

namespace zelmo {

// What the chosen role may do, in a box tinted with the role's colour.
class RoleExplainer : public TintedBox {
    Q_OBJECT
public:
    explicit RoleExplainer(AppRole role, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* m_icon;
    QLabel* m_text;
};

}  // namespace zelmo
