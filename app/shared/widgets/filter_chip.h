#pragma once

#include "shared/widgets/chip_button.h"

namespace zelmo {

// A selectable chip: its label in a rounded outline, filled with the brand colour's tint and led
// by a check mark while selected.
class FilterChip : public ChipButton {
    Q_OBJECT
public:
    explicit FilterChip(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelmo
