#pragma once

#include "core/notifications/toast_action.h"
#include "core/notifications/toast_kind.h"

#include <QString>

#include <exception>

class QWidget;

namespace zelmo {

// How screens report the outcome of an action. `context` is any widget of the page; the toast goes
// to the host of its window, and nowhere when the window has none. Returns at once.
class AppToast {
public:
    AppToast() = delete;

    static void success(const QWidget* context, const QString& message);
    // The same with a button that does something more (the toast closes when it is pressed).
    static void success(const QWidget* context, const QString& message, const ToastAction& action);
    static void warning(const QWidget* context, const QString& message);
    static void info(const QWidget* context, const QString& message);
    // Any error: shown with the user text of AppFailure::from (an AppFailure keeps its own).
    static void error(const QWidget* context, const std::exception& error);
    static void error(const QWidget* context, std::exception_ptr error);

private:
    static void show(const QWidget* context, ToastKind kind, const QString& message, const ToastAction& action = {});
};

}  // namespace zelmo
