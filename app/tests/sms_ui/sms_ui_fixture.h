#pragma once

#include "screen_fixture.h"

#include "core/notifications/toast_kind.h"
#include "features/sms/domain/sms_message.h"
#include "features/sms/presentation/date_time_picker.h"

#include "state/stream_sink.h"

#include <QDate>
#include <QTime>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo {
class SmsCenterScreen;
}

namespace zelmo::test {

// Answers the date and time questions from queues the test fills, and records what was asked.
class ScriptedDateTimePicker final : public DateTimePicker {
public:
    struct DateQuestion {
        QString help;
        QDate initial;
        QDate first;
        QDate last;
    };

    QCoro::Task<std::optional<QDate>> pickDate(QWidget*, QString help, QDate initial, QDate first, QDate last) override;
    QCoro::Task<std::optional<QTime>> pickTime(QWidget*, QString help, QTime initial) override;

    std::deque<std::optional<QDate>> dates;
    std::deque<std::optional<QTime>> times;
    std::vector<DateQuestion> dateQuestions;
    std::vector<std::pair<QString, QTime>> timeQuestions;
};

// The messaging pages' world: the backend answers from the rows the tests set, each conversation's
// messages come from a feed the test pushes lists into, and the date and time pickers are scripted.
class SmsUiFixture : public ScreenFixture {
public:
    static const QString kOwnId;

protected:
    SmsUiFixture();

    // Starts the container (messages of every thread in `threadRows` come from feeds) and signs in.
    void start();
    SmsCenterScreen* openCentre(int width, const QString& location = QStringLiteral("/sms"), int height = 800);

    // A conversation row as the backend sends it.
    static Json threadRow(const QString& id, const QString& contactNumber, const std::optional<QString>& name,
                          qint64 unread = 0, bool dnc = false, const QString& preview = QStringLiteral("See you then"));
    // A message row; `minutesAgo` before the fixture's now.
    Json messageRow(const QString& id, const QString& direction, const QString& body, const QString& status,
                    int minutesAgo, qint64 segments = 1, const std::optional<QString>& error = std::nullopt) const;

    // Pushes a list (newest first) into a conversation's feed.
    void pushMessages(const QString& threadId, const Json& rowsNewestFirst);
    void failMessages(const QString& threadId, const QString& message);

    QString toastText() const;
    std::optional<ToastKind> toastKind() const;
    // The JSON bodies sent to "send-sms", oldest first.
    std::vector<Json> sentMessages() const;

    Json threadRows = Json::array();
    Json templateRows = Json::array();
    Json numberRows = Json::array();
    Json companyName = "Zelmo Call Center";
    std::pair<int, Json> sendReply{200, Json{{"sent", 1}}};
    std::pair<int, Json> deleteReply{200, Json::array({Json{{"id", "m1"}}})};
    // Paths that fail as if the network were down.
    QStringList unreachable;
    std::shared_ptr<ScriptedDateTimePicker> picker = std::make_shared<ScriptedDateTimePicker>();
    std::map<QString, state::StreamSink<std::vector<SmsMessage>>> feeds;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
};

}  // namespace zelmo::test
