#pragma once

class QVBoxLayout;
class QWidget;

namespace zelmo {

// A placeholder widget whose one child a screen swaps as its state changes (header, totals, table).
class WidgetSlot {
public:
    WidgetSlot() = delete;

    // Gives `slot` a margin-free vertical layout for its child.
    static QVBoxLayout* layoutOf(QWidget* slot);
    // Puts `replacement` (or nothing) where the slot's widget was; the old one goes once control is
    // back, since it may be the sender of the click that led here.
    static void replace(QWidget* slot, QWidget* old, QWidget* replacement);
};

}  // namespace zelmo
