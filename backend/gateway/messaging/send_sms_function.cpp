/*
 * Answers a staff member's request to text one number. The caller's role is checked first, then
 * SmsSendRequest turns the JSON body into a message, SmsSender stores and sends it, and the
 * outcome becomes the HTTP reply. Outcomes that concern the message itself answer 200 with a
 * result entry, while a missing sender or an overlong text answers with an error status.
 */
#include "messaging/send_sms_function.h"

#include "messaging/sms_send_request.h"

namespace zelmo::gateway {
namespace {

// The match is exact, so the empty role that roleOf gives for an unknown or inactive user is
// refused too.
bool isStaff(const QString& role) {
    return role == QLatin1String("agent") || role == QLatin1String("admin") || role == QLatin1String("super_admin");
}

HttpReply answer(const OutgoingSms& request, const SmsSender::Outcome& outcome) {
    using Kind = SmsSender::Outcome::Kind;
    Json result{{"to", request.to.toStdString()}};
    int sent = 0;
    int scheduled = 0;
    int blocked = 0;
    switch (outcome.kind) {
    case Kind::sent:
        sent = 1;
        result["status"] = "sent";
        result["id"] = outcome.sms.logId.toStdString();
        break;
    case Kind::scheduled:
        scheduled = 1;
        result["status"] = "scheduled";
        result["id"] = outcome.sms.logId.toStdString();
        // sendAt can be dereferenced here because SmsStore::store reports 'scheduled' only when it
        // is set.
        result["scheduled_for"] = request.sendAt->toUTC().toString(Qt::ISODateWithMs).toStdString();
        break;
    case Kind::blocked:
        blocked = 1;
        result["status"] = "blocked";
        result["reason"] = outcome.detail.toStdString();
        break;
    // Both leave all three counters at 0, so a caller learns of them from the result entry; the
    // row exists, hence the id.
    case Kind::rejected:
    case Kind::failed:
        result["status"] = outcome.kind == Kind::rejected ? "rejected" : "delivery_failed";
        result["id"] = outcome.sms.logId.toStdString();
        result["error"] = outcome.detail.toStdString();
        break;
    case Kind::noSender:
        return EdgeFunction::error(409, "no_sender", QStringLiteral("No SMS-capable number is available to you. Ask an admin to assign one."));
    case Kind::tooLong:
        return EdgeFunction::error(400, "too_long", outcome.detail);
    }
    return HttpReply::json(200, Json{{"sent", sent}, {"scheduled", scheduled}, {"blocked", blocked}, {"results", Json::array({result})}});
}

}  // namespace

QCoro::Task<HttpReply> SendSmsFunction::invoke(FunctionCall call) {
    const QString userId = call.identity.userId();
    if (!isStaff(m_store.roleOf(userId))) {
        co_return error(403, "forbidden", QStringLiteral("Only staff can send text messages."));
    }
    OutgoingSms request = SmsSendRequest::parse(call.body, userId, m_clock.now());
    // send takes its own copy, which leaves `request` whole for answer() to read the recipient and
    // time from.
    QCoro::Task<SmsSender::Outcome> sending = m_sender.send(request);
    const SmsSender::Outcome outcome = co_await std::move(sending);
    co_return answer(request, outcome);
}

}  // namespace zelmo::gateway
