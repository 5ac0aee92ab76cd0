#pragma once

#include <QWidget>

namespace zelmo {

// A container that keeps its minimum height at what its content needs at its current width. Cards
// size themselves to their content's hint, which does not know about wrapping, so content that
// wraps (pills, button rows) would otherwise be cut when the page narrows.
class WidthAwareBox : public QWidget {
    Q_OBJECT
public:
    explicit WidthAwareBox(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace zelmo
