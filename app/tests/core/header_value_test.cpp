/*
 * Checks that isSafeHeaderValue accepts ordinary and empty values but refuses line breaks and NUL.
 */
#include "core/utils/text/header_value.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

TEST(HeaderValue, RefusesWhatCouldEndTheHeader) {
    EXPECT_TRUE(isSafeHeaderValue(QStringLiteral("Bearer abc.def-123")));
    EXPECT_TRUE(isSafeHeaderValue(QString()));
    // CR and LF are tried alone as well as together, since either one must be enough for refusal.
    for (const QString& value : {QStringLiteral("a\r\nX-Other: 1"), QStringLiteral("a\nb"), QStringLiteral("a\rb"),
                                 QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")}) {
        EXPECT_FALSE(isSafeHeaderValue(value)) << value.toStdString();
    }
}

}  // namespace
}  // namespace zelmo
