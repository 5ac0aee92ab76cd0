#pragma once

#include <QFrame>

namespace zelmo {

// A thin horizontal rule in the theme's divider colour, between the parts of a card or page.
class DividerLine : public QFrame {
    Q_OBJECT
public:
    explicit DividerLine(QWidget* parent = nullptr);
};

}  // namespace zelmo
