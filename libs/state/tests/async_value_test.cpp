/*
 * Pins down how an AsyncValue reports loading, data and error, and how a refresh keeps the earlier
 * result visible. A table drives the visible state, and further tests cover the accessors,
 * equality and copying. describe() turns the branch that when() takes into text, so one comparison
 * checks both the branch and its data.
 */
#include "state/async_value.h"

#include <gtest/gtest.h>

#include <QString>

#include <stdexcept>
#include <vector>

using zelmo::state::AsyncValue;

namespace {

QString describe(const AsyncValue<int>& value) {
    return value.when([](int data) { return QStringLiteral("data %1").arg(data); },
                      [](std::exception_ptr) { return QStringLiteral("error"); },
                      [] { return QStringLiteral("loading"); });
}

}  // namespace

TEST(AsyncValue, WhenVisitsTheVisibleResultAlsoWhileRefreshing) {
    const auto failure = std::make_exception_ptr(std::runtime_error("boom"));
    // asRefreshing() sets the flag on data and errors but leaves a loading value as it is, as the
    // last row expects.
    const struct {
        AsyncValue<int> value;
        QString visited;
        bool loading;
        bool refreshing;
    } cases[] = {
        {AsyncValue<int>::loading(), "loading", true, false},
        {AsyncValue<int>::data(7), "data 7", false, false},
        {AsyncValue<int>::error(failure), "error", false, false},
        {AsyncValue<int>::data(7).asRefreshing(), "data 7", false, true},
        {AsyncValue<int>::error(failure).asRefreshing(), "error", false, true},
        {AsyncValue<int>::loading().asRefreshing(), "loading", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visited.toStdString());
        EXPECT_EQ(describe(c.value), c.visited);
        EXPECT_EQ(c.value.isLoading(), c.loading);
        EXPECT_EQ(c.value.isRefreshing(), c.refreshing);
    }
}

TEST(AsyncValue, AccessorsFollowTheState) {
    const auto data = AsyncValue<int>::data(3).asRefreshing();
    EXPECT_TRUE(data.hasValue());
    EXPECT_EQ(data.value(), 3);
    EXPECT_EQ(data.valueOrNull(), 3);
    EXPECT_FALSE(data.error());

    const auto error = AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_TRUE(error.hasError());
    // The stored exception itself comes out here, while a value still loading gives a logic_error;
    // the two types do not overlap, so the checks cannot be confused.
    EXPECT_THROW((void)error.value(), std::runtime_error);
    EXPECT_EQ(error.valueOrNull(), std::nullopt);

    EXPECT_THROW((void)AsyncValue<int>::loading().value(), std::logic_error);
    EXPECT_EQ(AsyncValue<int>::loading().valueOrNull(), std::nullopt);
}

TEST(AsyncValue, EqualityIncludesTheRefreshFlag) {
    EXPECT_EQ(AsyncValue<int>::data(1), AsyncValue<int>::data(1));
    EXPECT_NE(AsyncValue<int>::data(1), AsyncValue<int>::data(2));
    EXPECT_NE(AsyncValue<int>::data(1), AsyncValue<int>::data(1).asRefreshing());
    EXPECT_EQ(AsyncValue<int>::loading(), AsyncValue<int>());
}

TEST(AsyncValue, CopiesShareTheDataInsteadOfCopyingIt) {
    const auto data = AsyncValue<std::vector<int>>::data(std::vector<int>(1000, 7));
    const AsyncValue<std::vector<int>> copy = data;
    // Equal addresses prove that the vector is shared; comparing contents would pass for a deep
    // copy too.
    EXPECT_EQ(&copy.value(), &data.value());
    EXPECT_EQ(&data.asRefreshing().value(), &data.value());
    EXPECT_EQ(copy, data);
}
