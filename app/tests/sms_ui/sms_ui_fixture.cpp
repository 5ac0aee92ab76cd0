/*
 * Gives the messaging tests a backend without a network, message streams fed by hand and a
 * scripted picker. The constructor hooks answer() into the transport, and it builds each reply
 * from the fixture's fields at the moment of the request, so a test can change them between
 * requests. The order of use is to fill threadRows, call start(), then openCentre(), select a
 * conversation and push lists into its feed. openCentre() and the feed helpers end with settle(),
 * so the page has caught up when they return.
 */
#include "sms_ui_fixture.h"

#include "core/errors/app_failure.h"
#include "core/notifications/toast_bar.h"
#include "features/auth/domain/app_role.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/presentation/date_time_picker_provider.h"
#include "features/sms/presentation/sms_center_screen.h"

#include "../../../libs/supabase/tests/fake_transport.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "supabase/errors.h"

namespace zelmo::test {

const QString SmsUiFixture::kOwnId = QStringLiteral("11111111-1111-1111-1111-111111111111");

QCoro::Task<std::optional<QDate>> ScriptedDateTimePicker::pickDate(QWidget*, QString help, QDate initial, QDate first,
                                                                   QDate last) {
    // Recorded before the queue is looked at, so a question counts even when no answer was
    // prepared. Nothing here is awaited and a QCoro task starts at once, so the answer is ready
    // when the call returns.
    dateQuestions.push_back({help, initial, first, last});
    std::optional<QDate> answer;
    // An empty queue and a queued nullopt look the same to the caller: no date was chosen.
    if (!dates.empty()) {
        answer = dates.front();
        dates.pop_front();
    }
    co_return answer;
}

// Works as pickDate() does but from a queue of its own, so a test can give a date and then
// withhold the time.
QCoro::Task<std::optional<QTime>> ScriptedDateTimePicker::pickTime(QWidget*, QString help, QTime initial) {
    timeQuestions.emplace_back(help, initial);
    std::optional<QTime> answer;
    if (!times.empty()) {
        answer = times.front();
        times.pop_front();
    }
    co_return answer;
}

SmsUiFixture::SmsUiFixture() : ScreenFixture(kOwnId) {
    // The handler keeps a pointer to the fixture, so the fixture must outlive the last request
    // sent through the transport.
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
}

void SmsUiFixture::start() {
    std::vector<state::Override> overrides{
        state::overrideWithValue(dateTimePickerProvider, std::shared_ptr<DateTimePicker>(picker))};
    // Feeds are set up for the ids present now. A row added to threadRows after start() is still
    // served by the backend, but its messages don't come from a feed.
    for (const Json& row : threadRows) {
        const QString id = QString::fromStdString(row["id"].get<std::string>());
        overrides.push_back(state::overrideWith(
            threadMessagesProvider(id), [this, id](state::Ref&, state::StreamSink<std::vector<SmsMessage>> sink) {
                // Runs when the conversation's messages are first listened to, not in start(). A
                // later subscription replaces the earlier sink, so pushes go to the current one.
                feeds.insert_or_assign(id, sink);
            }));
    }
    startContainer(std::move(overrides));
    signIn(AppRole::agent);
}

SmsCenterScreen* SmsUiFixture::openCentre(int width, const QString& location, int height) {
    startRouter({QStringLiteral("/sms")}, location);
    auto* screen = open<SmsCenterScreen>(width, height);
    settle();
    return screen;
}

Json SmsUiFixture::threadRow(const QString& id, const QString& contactNumber, const std::optional<QString>& name,
                             qint64 unread, bool dnc, const QString& preview) {
    Json contact = nullptr;
    // The flag needs an object to sit in even when there is no name: nullopt with dnc true gives
    // full_name null and is_dnc true. With neither, the contact stays null.
    if (name || dnc) {
        contact = {
            {"full_name", name ? Json(name->toStdString()) : Json(nullptr)}, {"sms_opted_out", false}, {"is_dnc", dnc}};
    }
    return {{"id", id.toStdString()},
            {"our_number", "+12125550111"},
            {"contact_number", contactNumber.toStdString()},
            {"last_message_at", "2026-03-05T14:40:00Z"},
            {"last_message_preview", preview.toStdString()},
            {"unread_count", unread},
            {"contact", contact}};
}

Json SmsUiFixture::messageRow(const QString& id, const QString& direction, const QString& body, const QString& status,
                              int minutesAgo, qint64 segments, const std::optional<QString>& error) const {
    // The direction decides which side the contact +14155552671 stands on, whichever thread the
    // row is pushed to. The time counts back from the fixture's clock and is written in UTC: 45
    // minutes before 14:40:00Z is 13:55:00Z.
    return {{"id", id.toStdString()},
            {"direction", direction.toStdString()},
            {"from_number", direction == "inbound" ? "+14155552671" : "+12125550111"},
            {"to_number", direction == "inbound" ? "+12125550111" : "+14155552671"},
            {"body", body.toStdString()},
            {"status", status.toStdString()},
            {"segments", segments},
            {"error_message", error ? Json(error->toStdString()) : Json(nullptr)},
            {"created_at", clock.now().addSecs(-60 * minutesAgo).toUTC().toString(Qt::ISODate).toStdString()}};
}

void SmsUiFixture::pushMessages(const QString& threadId, const Json& rowsNewestFirst) {
    std::vector<SmsMessage> messages;
    for (const Json& row : rowsNewestFirst) {
        messages.push_back(SmsMessage::fromMap(row, clock));
    }
    // at() throws std::out_of_range if nothing has listened to this conversation yet, so it must
    // be selected and settled before a push. The list is the stream's next value as a whole, not
    // an addition to the last one.
    feeds.at(threadId).add(std::move(messages));
    settle();
}

void SmsUiFixture::failMessages(const QString& threadId, const QString& message) {
    feeds.at(threadId).addError(std::make_exception_ptr(AppFailure(message)));
    settle();
}

// Empty both when there is no toast and when the first one has no text; toastKind() tells the two
// apart.
QString SmsUiFixture::toastText() const { return toasts().isEmpty() ? QString() : toasts().first()->message(); }

std::optional<ToastKind> SmsUiFixture::toastKind() const {
    return toasts().isEmpty() ? std::nullopt : std::optional(toasts().first()->kind());
}

std::vector<Json> SmsUiFixture::sentMessages() const {
    std::vector<Json> bodies;
    for (const supabase::HttpRequest& request : sent(QStringLiteral("/send-sms"))) {
        bodies.push_back(bodyOf(request));
    }
    return bodies;
}

supabase::HttpResponse SmsUiFixture::answer(const supabase::HttpRequest& request) {
    using supabase::test::jsonReply;
    const QString path = request.url.path();
    // Tested first, so a path listed here fails even when a reply is prepared for it. Paths are
    // matched by their ending: "/sms_threads" also covers "/rest/v1/sms_threads".
    for (const QString& down : unreachable) {
        if (path.endsWith(down)) {
            throw supabase::NetworkError(QStringLiteral("connection refused"));
        }
    }
    if (path.endsWith(QStringLiteral("/send-sms"))) {
        return jsonReply(sendReply.first, sendReply.second);
    }
    if (path.endsWith(QStringLiteral("/sms_threads"))) {
        return jsonReply(200, threadRows);
    }
    // The prepared reply is for deletions; a read of the same table falls through to the empty
    // list at the end.
    if (path.endsWith(QStringLiteral("/sms_logs")) && request.method == "DELETE") {
        return jsonReply(deleteReply.first, deleteReply.second);
    }
    if (path.endsWith(QStringLiteral("/sms_templates"))) {
        return jsonReply(200, templateRows);
    }
    if (path.endsWith(QStringLiteral("/phone_numbers"))) {
        return jsonReply(200, numberRows);
    }
    if (path.endsWith(QStringLiteral("/rpc/company_name"))) {
        return jsonReply(200, companyName);
    }
    if (path.endsWith(QStringLiteral("/rpc/mark_thread_read"))) {
        return jsonReply(204, Json());
    }
    // A request not named above succeeds with no rows, so a page may ask for more than the test
    // cares about.
    return jsonReply(200, Json::array());
}

}  // namespace zelmo::test
