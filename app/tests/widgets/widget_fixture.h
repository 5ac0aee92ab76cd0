#pragma once

#include "base/manual_clock.h"
#include "core/notifications/toast_host.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace zelmo::test {

// A shown top-level window in the light theme, with a toast host on a manual clock.
class WidgetFixture : public ::testing::Test {
protected:
    WidgetFixture();
    ~WidgetFixture() override;

    // Resizes the window and lets layouts settle.
    void resizeWindow(int width, int height = 700);
    static void settle();

    // The toasts currently in the window (at most one is expected).
    QList<ToastBar*> toasts() const;

    ManualClock clock;
    std::unique_ptr<QWidget> window;
    ToastHost* host = nullptr;
};

}  // namespace zelmo::test
