/*
 * Reads and changes voicemails through the backend client. The three status methods differ only in
 * the columns and event name they pass to change(), which updates the row and then records the
 * event through _event(). Audio links and reprocessing go through edge functions, whose replies
 * are checked here for errors.
 */
#include "features/voicemail/data/voicemail_repository.h"

#include "core/data/function_reply.h"
#include "core/errors/app_failure.h"
#include "features/voicemail/data/voicemail_mailbox_watch.h"

namespace zelmo {
namespace {

const QString kTable = QStringLiteral("voicemails");
const QString kProcess = QStringLiteral("process-conversation-ai");

Json idBody(const QString& id) {
    return Json{{"voicemail_id", id.toStdString()}};
}

}  // namespace

supabase::Subscription VoicemailRepository::watch(std::function<void(std::vector<Voicemail>)> onData,
                                                  std::function<void(std::exception_ptr)> onError) const {
    auto watch = std::make_shared<VoicemailMailboxWatch>(m_client, std::move(onData), std::move(onError));
    // The callback holds the only lasting reference to the watch, so resetting it destroys the
    // watch and ends the reads. It is mutable because reset() alters the captured pointer.
    return supabase::Subscription([watch]() mutable { watch.reset(); });
}

QCoro::Task<> VoicemailRepository::markRead(QString id) {
    return change(std::move(id), Json{{"is_read", true}, {"read_at", now().toStdString()}}, QStringLiteral("voicemail_read"));
}

QCoro::Task<> VoicemailRepository::setCompleted(QString id) {
    return change(std::move(id), Json{{"status", "completed"}}, QStringLiteral("voicemail_completed"));
}

QCoro::Task<> VoicemailRepository::archive(QString id) {
    // Status, flag and time go in one update, so they change together.
    return change(std::move(id), Json{{"status", "archived"}, {"is_archived", true}, {"archived_at", now().toStdString()}},
                  QStringLiteral("voicemail_archived"));
}

QCoro::Task<> VoicemailRepository::change(QString id, Json values, QString eventType) {
    QCoro::Task<Json> update = m_client.from(kTable).update(std::move(values)).eq(QStringLiteral("id"), id).execute();
    // A failed update throws here, before the event is begun. If writing the event fails instead,
    // the caller gets the exception although the row has already changed.
    co_await std::move(update);
    QCoro::Task<> event = _event(id, eventType);
    co_await std::move(event);
}

QCoro::Task<> VoicemailRepository::_event(QString id, QString eventType) {
    const std::optional<QString> userId = m_client.auth().currentUserId();
    // With nobody signed in, performed_by is an explicit JSON null.
    Json row{{"voicemail_id", id.toStdString()},
             {"event_type", eventType.toStdString()},
             {"performed_by", userId ? Json(userId->toStdString()) : Json(nullptr)}};
    QCoro::Task<Json> insert = m_client.from(QStringLiteral("voicemail_events")).insert(std::move(row)).execute();
    co_await std::move(insert);
}

QCoro::Task<> VoicemailRepository::retryProcessing(QString id) {
    QCoro::Task<Json> invoke = m_client.functions().invoke(kProcess, idBody(id));
    const Json reply = co_await std::move(invoke);
    FunctionReply::throwIfError(reply);
}

QCoro::Task<QString> VoicemailRepository::playbackUrl(QString id) {
    QCoro::Task<Json> invoke = m_client.functions().invoke(QStringLiteral("get-voicemail-audio"), idBody(id));
    const Json reply = co_await std::move(invoke);
    if (!reply.is_object()) {
        throw AppFailure(QStringLiteral("Playback unavailable"));
    }
    // Tested before the error, so a reply with both a text "url" and an "error" still yields the
    // link.
    if (reply.contains("url") && reply["url"].is_string()) {
        co_return QString::fromStdString(reply["url"].get<std::string>());
    }
    // Throws the backend's own text if there is one; otherwise the general message below applies.
    FunctionReply::throwIfError(reply);
    throw AppFailure(QStringLiteral("Playback unavailable"));
}

QString VoicemailRepository::now() const {
    // UTC with milliseconds, so the stored text does not depend on the machine's time zone.
    return m_clock.now().toUTC().toString(Qt::ISODateWithMs);
}

}  // namespace zelmo
