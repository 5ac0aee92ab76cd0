// Token headers and claims of the wrong type, and outside JSON nested too deep, are refused without
// throwing.
#include "auth/jwt.h"
#include "http/json_text.h"

#include <QMessageAuthenticationCode>

#include <gtest/gtest.h>

using zelmo::Json;
using zelmo::gateway::Jwt;
using zelmo::gateway::JsonText;

namespace {

const QByteArray kKey(32, 'k');
constexpr qint64 kNow = 1767225600;

QByteArray base64Url(const QByteArray& text) {
    return text.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A token with this header and claims, signed with the key whatever the header says.
QByteArray signedWith(const QByteArray& header, const QByteArray& claims) {
    const QByteArray input = base64Url(header) + '.' + base64Url(claims);
    return input + '.' + base64Url(QMessageAuthenticationCode::hash(input, kKey, QCryptographicHash::Sha256));
}

TEST(TokenReadingTest, HeadersOfTheWrongShapeAreRefused) {
    for (const char* header : {R"({"alg":1})", R"({"alg":null})", R"({"alg":["HS256"]})", R"({"alg":{"a":1}})",
                               R"({"alg":true})", "{}", "[]", R"("HS256")", R"({"alg":"none"})", R"({"alg":"hs256"})"}) {
        SCOPED_TRACE(header);
        Jwt::Verified verified;
        ASSERT_NO_THROW(verified = Jwt::verify(signedWith(header, R"({"role":"anon"})"), kKey, kNow, 0));
        EXPECT_FALSE(verified.claims);
        EXPECT_NE(verified.failure, Jwt::Failure::None);
    }
}

TEST(TokenReadingTest, TimeClaimsOfAnyNumberOrTypeAreRead) {
    struct Case {
        const char* claims;
        Jwt::Failure failure;
    };
    const Case cases[] = {
        {R"({"exp":1767225660})", Jwt::Failure::None},
        {R"({"exp":1767225599})", Jwt::Failure::Expired},
        {R"({"exp":1767225600.5})", Jwt::Failure::None},
        {R"({"exp":1e300})", Jwt::Failure::None},
        {R"({"exp":-1e300})", Jwt::Failure::Expired},
        {R"({"exp":18446744073709551615})", Jwt::Failure::None},
        {R"({"exp":-9223372036854775808})", Jwt::Failure::Expired},
        {R"({"exp":"soon"})", Jwt::Failure::None},
        {R"({"exp":null,"nbf":[]})", Jwt::Failure::None},
        {R"({"nbf":1e300})", Jwt::Failure::BadSignature},
        {R"({"nbf":9223372036854775807})", Jwt::Failure::BadSignature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claims);
        Jwt::Verified verified;
        ASSERT_NO_THROW(verified = Jwt::verify(signedWith(R"({"alg":"HS256"})", c.claims), kKey, kNow, 0));
        EXPECT_EQ(verified.failure, c.failure) << verified.message.toStdString();
    }
}

// A signed token may still carry a text claim of another type: it reads as absent.
TEST(TokenReadingTest, TextClaimsOfTheWrongTypeReadAsAbsent) {
    const Json claims = Json::parse(R"({"session_id":7,"url":["a"],"sub":"u-1"})");
    EXPECT_TRUE(Jwt::textClaim(claims, "session_id").isEmpty());
    EXPECT_TRUE(Jwt::textClaim(claims, "url").isEmpty());
    EXPECT_TRUE(Jwt::textClaim(claims, "missing").isEmpty());
    EXPECT_TRUE(Jwt::textClaim(Json::array(), "sub").isEmpty());
    EXPECT_EQ(Jwt::textClaim(claims, "sub"), QStringLiteral("u-1"));
}

TEST(TokenReadingTest, OutsideJsonNestedTooDeepIsRefused) {
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    EXPECT_FALSE(JsonText::parse(nested(JsonText::kMaxDepth)).is_discarded());
    EXPECT_TRUE(JsonText::parse(nested(JsonText::kMaxDepth + 1)).is_discarded());
    EXPECT_TRUE(JsonText::parse(nested(500000)).is_discarded());
    // Brackets inside strings, escaped quotes included, are text.
    const QByteArray inString = "{\"a\":\"" + QByteArray(1000, '[') + "\\\"" + QByteArray(1000, '{') + "\"}";
    EXPECT_TRUE(JsonText::parse(inString).is_object());
    EXPECT_TRUE(JsonText::parse("{\"a\":").is_discarded());
    // The gateway refuses a body for its depth only when it is JSON; other bodies (uploads) pass.
    EXPECT_TRUE(JsonText::tooDeep(nested(JsonText::kMaxDepth + 1)));
    EXPECT_FALSE(JsonText::tooDeep(nested(JsonText::kMaxDepth)));
    EXPECT_FALSE(JsonText::tooDeep(QByteArray(100000, '[')));
    // A token part nested too deep is refused like any other malformed part.
    const Jwt::Verified deep = Jwt::verify(base64Url(nested(100000)) + ".e30.x", kKey, kNow, 0);
    EXPECT_EQ(deep.failure, Jwt::Failure::Malformed);
}

}  // namespace
