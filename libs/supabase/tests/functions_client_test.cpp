/*
 * Checks how FunctionsClient turns HTTP replies into JSON values or exceptions. Each test wires a
 * fake transport into a RequestExecutor and swaps the transport's handler for every table row, so
 * one client sees many replies. Success is judged by the returned value and the last recorded
 * request, failure by the fields of the FunctionError.
 */
#include "fake_transport.h"
#include "testing/await.h"

#include "supabase/errors.h"
#include "supabase/functions_client.h"

#include <gtest/gtest.h>

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;
using test::FakeTransport;

// An empty content type leaves the header out altogether, which is how the rows below model a
// reply without one.
HttpResponse reply(int status, QByteArray contentType, QByteArray body, HttpHeaders headers = {}) {
    HttpResponse response;
    response.status = status;
    if (!contentType.isEmpty()) {
        headers.append({"Content-Type", contentType});
    }
    response.headers = std::move(headers);
    response.body = std::move(body);
    return response;
}

TEST(FunctionsClientTest, ReadsTheReplyByContentType) {
    auto transport = std::make_shared<FakeTransport>();
    RequestExecutor executor(transport, QUrl("https://project.example"), "sb_publishable_x");
    FunctionsClient functions(executor);
    // The header decides how a body is read, not its look: {"a":1} without a content type stays a
    // string. A charset suffix does not prevent JSON parsing, and an empty body gives null.
    const struct {
        const char* name;
        HttpResponse response;
        Json expected;
    } cases[] = {
        {"map", reply(200, "application/json", R"({"queued":true})"), {{"queued", true}}},
        {"list with charset", reply(200, "application/json; charset=utf-8", "[1,2]"), Json::array({1, 2})},
        {"text", reply(200, "text/plain", "done"), "done"},
        {"no content type means text", reply(200, {}, "{\"a\":1}"), "{\"a\":1}"},
        {"empty body", reply(204, {}, {}), nullptr},
    };
    for (const auto& c : cases) {
        // Capturing the row by reference works because the call is awaited within the same
        // iteration.
        transport->handler = [&](const HttpRequest&) { return c.response; };
        EXPECT_EQ(await(functions.invoke("secrets-status")), c.expected) << c.name;
    }
    const HttpRequest& sent = transport->requests.back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url.path(), "/functions/v1/secrets-status");
    // No body was passed to invoke, so an empty JSON object is sent in its place.
    EXPECT_EQ(sent.body, "{}");
    // A publishable key is no JWT: without a session no Authorization header is sent.
    EXPECT_TRUE(test::headerOf(sent, "Authorization").isEmpty());
    EXPECT_EQ(test::headerOf(sent, "apikey"), "sb_publishable_x");
}

TEST(FunctionsClientTest, FailuresCarryStatusDetailsAndRelayFlag) {
    auto transport = std::make_shared<FakeTransport>();
    RequestExecutor executor(transport, QUrl("https://project.example"), "sb_publishable_x");
    FunctionsClient functions(executor);
    // The last row shows that the x-relay-error header makes a call fail even with status 200. The
    // other rows fail by status alone and leave the relay flag false.
    const struct {
        const char* name;
        HttpResponse response;
        int status;
        Json details;
        bool relay;
    } cases[] = {
        {"json error body", reply(400, "application/json", R"({"error":"That code has expired.","code":"expired"})"), 400,
         {{"error", "That code has expired."}, {"code", "expired"}}, false},
        {"text error body", reply(502, "text/plain", "provider down"), 502, "provider down", false},
        {"no body", reply(401, {}, {}), 401, nullptr, false},
        {"relay failure even with 200", reply(200, "text/plain", "relay", {{"x-relay-error", "true"}}), 200, "relay", true},
    };
    for (const auto& c : cases) {
        transport->handler = [&](const HttpRequest&) { return c.response; };
        try {
            await(functions.invoke("password-reset-confirm", {{"code", "1"}}));
            // Records the missing exception but lets the remaining rows run, whereas FAIL would
            // leave the test.
            ADD_FAILURE() << c.name;
        } catch (const FunctionError& e) {
            EXPECT_EQ(e.status(), c.status) << c.name;
            EXPECT_EQ(e.details(), c.details) << c.name;
            EXPECT_EQ(e.relayError(), c.relay) << c.name;
        }
    }
    transport->handler = {};  // the fake throws NetworkError without a handler
    // A transport failure comes through as NetworkError, so callers can tell a missing reply from
    // a function that answered with an error.
    EXPECT_THROW(await(functions.invoke("secrets-status")), NetworkError);
}

}  // namespace
}  // namespace zelmo::supabase
