/*
 * Sets up the window that widget tests share, applying the light theme before the window exists
 * and settling after it is shown or resized.
 */
#include "widget_fixture.h"

#include "core/notifications/toast_bar.h"
#include "core/theme/app_theme.h"

#include <QApplication>

namespace zelmo::test {

WidgetFixture::WidgetFixture() : window(std::make_unique<QWidget>()) {
    AppTheme::light().applyTo(*qApp);
    host = new ToastHost(window.get(), &clock);
    window->resize(1000, 700);
    window->show();
    settle();
}

WidgetFixture::~WidgetFixture() = default;

void WidgetFixture::resizeWindow(int width, int height) {
    window->resize(width, height);
    settle();
}

void WidgetFixture::settle() {
    // Handling one event can post another, such as a nested layout request, so one round may not
    // be enough.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

QList<ToastBar*> WidgetFixture::toasts() const { return window->findChildren<ToastBar*>(); }

}  // namespace zelmo::test
