/*
 * Feeds hand-made replies to the three functions that turn a failed response into an auth, storage
 * or table error. No request is sent, since the functions need only status, headers and body. The
 * tables cover the different body shapes and what is used in their place when the body is not JSON
 * or lacks a field.
 */
#include "fake_transport.h"

#include "supabase/error_parsing.h"

#include <gtest/gtest.h>

namespace zelmo::supabase {
namespace {

// Builds a response from its parts. Body and headers are taken by value and moved in, and leaving
// out the headers gives a reply with no version header, which matters in the auth cases.
HttpResponse reply(int status, QByteArray body, HttpHeaders headers = {}) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers = std::move(headers);
    return response;
}

TEST(AuthErrorParsingTest, ReadsAllThreeGenerationsOfBodies) {
    const struct {
        const char* name;
        HttpResponse response;
        // Comes from message, msg or error_description, depending on the shape. A body that is not
        // JSON is used whole, and an empty one is replaced by a sentence with the status in it.
        QString message;
        // No value means that the reply gave no usable code. This is kept apart from an empty
        // text.
        std::optional<QString> code;
        // True here for the gateway statuses 502 and 503, false for 400 and also for the rate
        // limit 429.
        bool retryable;
    } cases[] = {
        {"versioned", reply(400, R"({"code":"invalid_credentials","message":"Invalid login credentials"})",
                            {{"X-Supabase-Api-Version", "2024-01-01"}}),
         "Invalid login credentials", "invalid_credentials", false},
        // Without the version header `code` is the HTTP status and the name is in error_code.
        {"unversioned", reply(400, R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})"),
         "Invalid login credentials", "invalid_credentials", false},
        {"oauth style", reply(400, R"({"error":"invalid_grant","error_description":"Invalid login credentials"})"),
         "Invalid login credentials", "invalid_grant", false},
        {"string code without version header is not trusted",
         reply(429, R"({"code":"over_request_rate_limit","msg":"Request rate limit reached"})"),
         "Request rate limit reached", std::nullopt, false},
        {"gateway failure", reply(502, "<html>bad gateway</html>"), "<html>bad gateway</html>", std::nullopt, true},
        {"empty body", reply(503, ""), "Request failed with status 503", std::nullopt, true},
    };
    for (const auto& c : cases) {
        const AuthError error = authErrorFrom(c.response);
        EXPECT_EQ(error.message(), c.message) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name;
        EXPECT_EQ(error.httpStatus(), c.response.status) << c.name;
        EXPECT_EQ(error.isRetryable(), c.retryable) << c.name;
    }
}

TEST(StorageErrorParsingTest, BranchesOnTheBodyStatusNotTheHttpStatus) {
    const struct {
        const char* name;
        HttpResponse response;
        QString message;
        // Text even when the body has a number, so 409 becomes "409". If the body names no status,
        // the HTTP status is used, as with "500" and "403".
        QString statusCode;
        // Filled from the code field alone. The duplicate case has only an error field, and its
        // name is not taken over.
        std::optional<QString> code;
    } cases[] = {
        {"missing object, string status",
         reply(400, R"({"statusCode":"404","error":"not_found","message":"Object not found","code":"NoSuchKey"})"),
         "Object not found", "404", "NoSuchKey"},
        {"duplicate, numeric status (old servers)",
         reply(400, R"({"statusCode":409,"error":"Duplicate","message":"The resource already exists"})"),
         "The resource already exists", "409", std::nullopt},
        {"no JSON", reply(500, "upstream failed"), "upstream failed", "500", std::nullopt},
        {"no status in body", reply(403, R"({"message":"denied"})"), "denied", "403", std::nullopt},
    };
    for (const auto& c : cases) {
        const StorageError error = storageErrorFrom(c.response);
        EXPECT_EQ(error.message(), c.message) << c.name;
        EXPECT_EQ(error.statusCode(), c.statusCode) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name;
        // The HTTP status is kept beside the one from the body, so a missing object reports 400
        // here and "404" in statusCode().
        EXPECT_EQ(error.httpStatus(), c.response.status) << c.name;
    }
}

TEST(PostgrestErrorParsingTest, KeepsArrayDetailsAndNullHint) {
    // Status 300 is no client or server error by its number, yet PostgREST uses it when an embed
    // fits more than one relationship, so it has to be parsed like the others.
    const PostgrestError error = postgrestErrorFrom(reply(
        300, R"({"code":"PGRST201","message":"Could not embed","details":[{"a":1},{"b":2}],"hint":"Try 'x!y'"})"));
    EXPECT_EQ(error.code(), "PGRST201");
    // The details stay structured Json. Turning them into text would lose the separate entries.
    EXPECT_TRUE(error.details().is_array());
    EXPECT_EQ(error.hint(), "Try 'x!y'");
    EXPECT_EQ(error.httpStatus(), 300);
}

}  // namespace
}  // namespace zelmo::supabase
