#pragma once

#include <QComboBox>

namespace zelmo {

// The combo box inside AppDropdown: the theme's input box with a chevron of its own at the right
// end, since a styled combo box loses the platform's arrow.
class DropdownCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DropdownCombo(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelmo
