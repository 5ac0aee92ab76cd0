#pragma once

#include "shared/widgets/chip_button.h"

namespace zelmo {

// One choice of a set shown as chips, with an icon before its label: outlined, or tinted in the
// brand colour while chosen. Pressing it always reports a click, chosen or not; whoever owns the
// set decides what is chosen (setChecked).
class ChoiceChip : public ChipButton {
    Q_OBJECT
public:
    ChoiceChip(const QIcon& icon, const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A press never changes the choice by itself.
    void nextCheckState() override {}
};

}  // namespace zelmo
