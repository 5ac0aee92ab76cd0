#pragma once

#include <QPushButton>

namespace zelmo {

// A text-only button in the brand colour, for secondary actions that read like links ("Forgot
// Password?", "Use another email").
class LinkButton : public QPushButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& label, QWidget* parent = nullptr);
};

}  // namespace zelmo
