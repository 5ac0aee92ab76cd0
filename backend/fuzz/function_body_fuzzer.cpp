// Edge-function bodies through the functions service, without a database: the service's own parsing
// and refusals, then every shared body reader on what it passes on. A reader may refuse (a 4xx in
// the functions' shape); anything else it throws becomes a 500, which stops the run.
// Input: one byte choosing the function (token-checked or not), then the body.
#include "fuzz_support.h"

#include "calls/call_request.h"
#include "functions/function_body.h"
#include "functions/function_failure.h"
#include "functions/functions_service.h"
#include "http/json_text.h"
#include "membership/membership_body.h"
#include "messaging/sms_send_request.h"
#include "payroll/passcode_request.h"
#include "records/record_id.h"
#include "users/user_admin_body.h"

#include <optional>

using namespace zelmo;
using namespace zelmo::gateway;

namespace {

void requireFunctionShape(const HttpReply& reply) {
    fuzzing::require(fuzzing::errorShape(reply.body, {"error", "code"}), "function refusal out of shape");
}

// Runs one reader; a refusal is fine when it is a 4xx in shape.
template <typename Read>
void read(Read reader) {
    try {
        reader();
    } catch (const FunctionFailure& failure) {
        fuzzing::require(failure.status() >= 400 && failure.status() < 500, "reader refusal is no client error");
        requireFunctionShape(failure.reply());
    }
}

// Every shared body reader, with the keys the functions read.
void readAll(const Json& body) {
    const UserAdminBody user(body);
    read([&] { (void)user.action(); });
    read([&] { (void)user.userId(); });
    read([&] { (void)user.isActive(); });
    read([&] { (void)user.account(); });
    read([&] { (void)user.password(); });
    const MembershipBody member(body);
    read([&] { (void)member.id("payment_id"); });
    read([&] { (void)member.text("method"); });
    read([&] { (void)member.optionalText("note"); });
    read([&] { (void)member.amount("amount"); });
    const CallRequest callRequest(body);
    read([&] { (void)callRequest.uuid("call_id"); });
    read([&] { (void)callRequest.phone("to"); });
    read([&] { (void)callRequest.optionalPhone("from"); });
    read([&] { (void)callRequest.providerId("call_control_id"); });
    read([&] { (void)callRequest.optionalProviderId("call_session_id"); });
    read([&] { (void)callRequest.optionalTimestamp("answered_at"); });
    read([&] { (void)PasscodeRequest::text(body, "passcode"); });
    read([&] { (void)PasscodeRequest::email(body); });
    read([&] { (void)SmsSendRequest::parse(body, QStringLiteral("user"), fuzzing::keys().clock.now()); });
    read([&] { (void)RecordId::from(body, "recording_id", QStringLiteral("Recording")); });
    read([&] { (void)FunctionBody::text(body, "email"); });
}

// Reads the body with every reader.
class ReadersFunction final : public EdgeFunction {
public:
    QString name() const override { return QStringLiteral("readers"); }
    bool requiresUser() const override { return false; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;
};

QCoro::Task<HttpReply> ReadersFunction::invoke(FunctionCall call) {
    readAll(call.body);
    co_return HttpReply::json(200, Json{{"read", true}});
}

// A function that proves its caller itself (as webhooks do) and so gets the body as parsed, object or not.
class UncheckedFunction final : public EdgeFunction {
public:
    QString name() const override { return QStringLiteral("unchecked"); }
    bool requiresUser() const override { return false; }
    bool verifiesJwt() const override { return false; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override {
        const auto data = call.body.find("data");
        (void)FunctionBody::text(data == call.body.end() ? call.body : *data, "id");
        co_return HttpReply::json(200, Json{{"read", true}});
    }
};

FunctionsService& service() {
    static FunctionsService functions(fuzzing::keys().authenticator);
    static const bool added = [] {
        functions.add(std::make_unique<ReadersFunction>());
        functions.add(std::make_unique<UncheckedFunction>());
        return true;
    }();
    (void)added;
    return functions;
}

QCoro::Task<> capture(QCoro::Task<HttpReply> running, std::optional<HttpReply>& reply) {
    reply = co_await std::move(running);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.path = data[0] % 2 == 0 ? QStringLiteral("/readers") : QStringLiteral("/unchecked");
    request.headers.insert("apikey", fuzzing::keys().store.anonKey());
    request.body = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // What the gateway refuses for its depth, the service could not have read either.
    fuzzing::require(!JsonText::tooDeep(request.body) || JsonText::parse(request.body).is_discarded(),
                     "a body too deep for the gateway reads as JSON");
    request.remoteAddress = QStringLiteral("127.0.0.1");
    std::optional<HttpReply> reply;
    // Nothing here waits, so the service has answered when the call returns.
    capture(service().handle(std::move(request)), reply);
    fuzzing::require(reply.has_value(), "no answer");
    fuzzing::require(reply->status != 500, "a body reader failed unexpectedly");
    if (reply->status >= 400) {
        fuzzing::require(reply->status < 500, "server error for a body");
        requireFunctionShape(*reply);
    }
    return 0;
}
