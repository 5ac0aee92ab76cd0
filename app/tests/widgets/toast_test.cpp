/*
 * Checks toasts from the call on AppToast to the bar that appears: replacement, lifetime, colour,
 * position and the wording of errors. The tests pass a widget inside the fixture's window as
 * context and read the result through toasts(). Time moves by clock.advance(), which lets expiry
 * be checked to the millisecond without waiting. Toasts of earlier loop rounds are never cleared
 * by hand, because a new one takes the place of the old.
 */
#include "widget_fixture.h"

#include "core/errors/app_failure.h"
#include "core/notifications/app_toast.h"
#include "core/notifications/toast_bar.h"

#include "supabase/errors.h"

#include <QLabel>

using namespace zelmo;
using namespace std::chrono_literals;

namespace {

class ToastTest : public test::WidgetFixture {
protected:
    // A widget deep inside the page, as a screen would pass it.
    QWidget* context() {
        // Built on first use and then reused. The window owns the page and the page owns the
        // label, so nothing here needs deleting.
        if (!m_context) {
            auto* page = new QWidget(window.get());
            m_context = new QLabel(page);
        }
        return m_context;
    }

private:
    QWidget* m_context = nullptr;
};

TEST_F(ToastTest, ANewToastReplacesTheOldOneAtOnceAndKeepsItsOwnFourSeconds) {
    AppToast::info(context(), QStringLiteral("Saved draft."));
    // Counted from the first toast, the second appears at 2 s. The checks below fall at 4 s, when
    // the first would have ended, at 5.999 s, and at 6 s, when the second has had its own four
    // seconds.
    clock.advance(2s);
    AppToast::success(context(), QStringLiteral("Booking created."));

    ASSERT_EQ(toasts().size(), 1);
    EXPECT_EQ(toasts().first()->message(), QStringLiteral("Booking created."));
    EXPECT_EQ(toasts().first()->color(), QColor(0xFF15803D));

    // The first toast's four seconds end here; they must not take the second one with them.
    clock.advance(2s);
    ASSERT_EQ(toasts().size(), 1);
    clock.advance(1999ms);
    EXPECT_EQ(toasts().size(), 1);
    clock.advance(1ms);
    EXPECT_TRUE(toasts().isEmpty());
    // Neither the replaced toast nor the expired one may leave a timer behind.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ToastTest, KindsFixTheColour) {
    const struct {
        // A plain function pointer fits these three kinds because they share one signature;
        // error() takes a failure in place of a text and has its own test.
        void (*show)(const QWidget*, const QString&);
        QColor color;
    } cases[] = {
        {&AppToast::success, QColor(0xFF15803D)},
        {&AppToast::warning, QColor(0xFFB45309)},
        {&AppToast::info, QColor(0xFF1D4ED8)},
    };
    for (const auto& c : cases) {
        c.show(context(), QStringLiteral("Message"));
        ASSERT_EQ(toasts().size(), 1);
        EXPECT_EQ(toasts().first()->color(), c.color);
    }
}

TEST_F(ToastTest, WiderThan700TheToastIsACentred520PixelBarOtherwiseItSpansWithMargins) {
    // Only x and width of the expected rectangle are compared, so its zeros mean nothing. At 700
    // the bar spans 700 - 2 * 12 = 676; at 701 it is 520 wide and starts at (701 - 520) / 2 =
    // 90.5, cut to 90.
    const struct {
        int windowWidth;
        QRect expected;  // in a 600-pixel-high window; the toast's height is checked separately
    } cases[] = {
        {700, QRect(12, 0, 676, 0)},
        {701, QRect(90, 0, 520, 0)},
        {1280, QRect(380, 0, 520, 0)},
        {360, QRect(12, 0, 336, 0)},
    };
    for (const auto& c : cases) {
        resizeWindow(c.windowWidth, 600);
        AppToast::warning(context(), QStringLiteral("Finish the current call first."));
        ASSERT_EQ(toasts().size(), 1);
        const QRect toast = toasts().first()->geometry();
        EXPECT_EQ(toast.x(), c.expected.x()) << c.windowWidth;
        EXPECT_EQ(toast.width(), c.expected.width()) << c.windowWidth;
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
        // hence the extra 1: 587 in a window 600 high.
        EXPECT_EQ(toast.bottom(), 600 - 12 - 1) << "12 pixels above the bottom edge at " << c.windowWidth;
        EXPECT_GT(toast.height(), 30);
    }

    // A toast on screen follows the window across the breakpoint.
    resizeWindow(701, 600);
    // This is still the toast shown at width 360 in the last round; the clock has not moved, so it
    // has not expired.
    EXPECT_EQ(toasts().first()->width(), 520);
    resizeWindow(700, 600);
    EXPECT_EQ(toasts().first()->width(), 676);
}

TEST_F(ToastTest, ErrorToastsShowTheUserTextOfTheFailure) {
    using namespace zelmo::supabase;
    // An exception_ptr can hold any thrown type, even the int in the last row, which is no
    // std::exception and gets the general text. Some failures show their own words, such as "Slow
    // down", while the two database errors are replaced by a sentence chosen for the user.
    const struct {
        std::exception_ptr error;
        QString text;
    } cases[] = {
        {std::make_exception_ptr(AppFailure(QStringLiteral("You are already on a call."))),
         QStringLiteral("You are already on a call.")},
        {std::make_exception_ptr(PostgrestError(QStringLiteral("duplicate key value violates unique constraint "
                                                               "\"profiles_email_key\""),
                                                QStringLiteral("23505"))),
         QStringLiteral("An account with that email already exists.")},
        {std::make_exception_ptr(PostgrestError(QStringLiteral("permission denied for table leads"), QStringLiteral("42501"))),
         QStringLiteral("You do not have permission to do that.")},
        {std::make_exception_ptr(FunctionError(429, Json{{"error", "Slow down"}})), QStringLiteral("Slow down")},
        {std::make_exception_ptr(std::runtime_error("SocketException: connection reset")),
         QStringLiteral("Cannot reach the server. Check your connection and try again.")},
        {std::make_exception_ptr(42), QStringLiteral("Something went wrong. Please try again.")},
    };
    for (const auto& c : cases) {
        AppToast::error(context(), c.error);
        ASSERT_EQ(toasts().size(), 1);
        EXPECT_EQ(toasts().first()->message(), c.text);
        EXPECT_EQ(toasts().first()->color(), QColor(0xFFB91C1C));
    }

    // The same from inside a handler, the way screens usually report.
    try {
        throw AuthError(QStringLiteral("Invalid login credentials"), 400);
    } catch (const std::exception& e) {
        // Catching by reference keeps the AuthError whole, so its type can still be told through
        // the base class; a catch by value would cut it down to std::exception.
        AppToast::error(context(), e);
    }
    EXPECT_EQ(toasts().first()->message(), QStringLiteral("Incorrect email or password."));
}

TEST_F(ToastTest, AWidgetOutsideAnyHostedWindowShowsNothing) {
    // Has no parent, so no walk up from it can reach the fixture's window.
    QWidget loose;
    AppToast::success(&loose, QStringLiteral("Number copied."));
    AppToast::error(nullptr, std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_TRUE(toasts().isEmpty());
    // A toast that is not shown must not start its countdown either.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

}  // namespace
