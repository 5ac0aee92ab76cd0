#pragma once

#include <QWidget>

namespace zelmo {

// The sign-in page's decorative background: a soft diagonal gradient with two blurred glows of the
// brand colour, dark or light after the theme's brightness.
class LoginBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit LoginBackdrop(QWidget* parent = nullptr);

    bool isDark() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

}  // namespace zelmo
