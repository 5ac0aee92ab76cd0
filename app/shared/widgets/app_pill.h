#pragma once

#include "shared/widgets/tinted_box.h"

#include <QIcon>

namespace zelmo {

// A small rounded status label in its colour, on the colour at 12% and outlined at 35%.
class AppPill : public TintedBox {
    Q_OBJECT
public:
    AppPill(const QString& label, const QColor& color, const QIcon& icon = {}, bool compact = false,
            QWidget* parent = nullptr);

    QString label() const { return m_label; }

private:
    QString m_label;
};

}  // namespace zelmo
