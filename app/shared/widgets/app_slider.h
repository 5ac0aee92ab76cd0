#pragma once

#include <QSlider>

namespace zelmo {

// A horizontal slider in the kit's look: a thin track filled in the brand colour up to a round
// handle. Follows the theme when the palette changes.
class AppSlider : public QSlider {
    Q_OBJECT
public:
    explicit AppSlider(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();
};

}  // namespace zelmo
