#pragma once

#include "db/pg_connection.h"
#include "db/transaction.h"
#include "functions/edge_function.h"
#include "secrets/secret_store.h"

#include <base/clock.h>

#include <QVariant>

#include <variant>

namespace zelmo::gateway {

// One provider event: {"data": {"id", "event_type", "occurred_at", "payload"}}.
struct WebhookEvent {
    QString id;
    QString type;
    QString occurredAt;
    Json payload;
    QVariant prepared;  // what prepareEvent fetched for handleEvent
};

// A function the provider calls with events ("telnyx-voice-webhook", "telnyx-sms-webhook"). It takes
// no token: the delivery must carry a valid, fresh signature made with the TELNYX_WEBHOOK_KEY secret
// (401 otherwise). Each event id is handled once; a redelivery is acknowledged and changes nothing.
// Subsystems derive from it and override handleEvent.
class WebhookFunction : public EdgeFunction {
public:
    WebhookFunction(QString name, PgConnection& connection, const SecretStore& secrets, Clock& clock)
        : m_name(std::move(name)), m_connection(connection), m_secrets(secrets), m_clock(clock) {}

    QString name() const final { return m_name; }
    bool requiresUser() const final { return false; }
    bool verifiesJwt() const final { return false; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) final;

protected:
    // Runs before the first delivery of an event is handled, outside any transaction: the place to
    // await the provider. A throw answers the delivery with the failure, so the provider retries it.
    virtual QCoro::Task<> prepareEvent(WebhookEvent& event);
    // Handles the first delivery of an event, in the transaction that records its id: a throw rolls
    // both back, and the provider's retry handles the event again. Recording is all the base does.
    virtual void handleEvent(Transaction& tx, const WebhookEvent& event);

private:
    // The verified event, or the reply that refuses the delivery.
    std::variant<WebhookEvent, HttpReply> accept(const FunctionCall& call) const;
    bool seen(const QString& eventId);
    HttpReply record(const WebhookEvent& event);
    static HttpReply duplicate();

    QString m_name;
    PgConnection& m_connection;
    const SecretStore& m_secrets;
    Clock& m_clock;
};

}  // namespace zelmo::gateway
