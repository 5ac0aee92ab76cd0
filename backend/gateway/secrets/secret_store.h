#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelmo::gateway {

// Server secrets, one file per secret in <state>/secrets/NAME (owner-only, written by
// `backend/run secret set NAME`). Every read goes to the file, so a changed or removed secret counts
// from the next call on. Values are never logged or returned to a client.
class SecretStore {
public:
    static constexpr const char* kTelnyxApiKey = "TELNYX_API_KEY";
    static constexpr const char* kTelnyxWebhookKey = "TELNYX_WEBHOOK_KEY";
    static constexpr const char* kSmtpPassword = "SMTP_PASSWORD";

    explicit SecretStore(const QString& stateDir);

    // The secret's value without a trailing line break, or nothing when the file is missing or empty.
    // Names are upper-case letters, digits and underscores (they come from code, never from requests).
    std::optional<QByteArray> read(const char* name) const;
    bool isSet(const char* name) const { return read(name).has_value(); }

private:
    QString m_dir;
};

}  // namespace zelmo::gateway
