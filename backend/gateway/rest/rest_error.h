#pragma once

#include "http/http_reply.h"

#include <QString>

#include <exception>
#include <optional>

namespace zelmo::gateway {

// A REST failure in the {code, message, details, hint} shape, with its HTTP status.
class RestError : public std::exception {
public:
    RestError(int status, QString code, QString message, std::optional<QString> details = std::nullopt,
              std::optional<QString> hint = std::nullopt)
        : m_status(status), m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details)),
          m_hint(std::move(hint)) {}

    // A request the gateway cannot read (a malformed select, filter or order). No client of ours sends
    // one, so one sent again and again is a refusal its address is paced for (HttpReply::refusal).
    static RestError parse(const QString& message, const QString& details = {}) {
        RestError error(400, QStringLiteral("PGRST100"), message, details.isEmpty() ? std::nullopt : std::optional<QString>(details));
        error.m_paced = true;
        return error;
    }
    // Marks the error as a refusal its caller may keep asking for in a loop.
    RestError& paced() {
        m_paced = true;
        return *this;
    }

    const char* what() const noexcept override { return "rest error"; }
    int status() const { return m_status; }
    HttpReply reply() const {
        const auto optional = [](const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); };
        HttpReply reply = HttpReply::json(m_status, Json{{"code", m_code.toStdString()},
                                                         {"details", m_detailsJson.is_null() ? optional(m_details) : m_detailsJson},
                                                         {"hint", optional(m_hint)}, {"message", m_message.toStdString()}});
        reply.refusal = m_paced;
        if (m_status == 503) {
            reply.with("Retry-After", "1");  // the service is short of something for now, not the request wrong
        }
        return reply;
    }
    RestError& withDetails(Json details) {
        m_detailsJson = std::move(details);
        return *this;
    }

private:
    int m_status;
    QString m_code;
    QString m_message;
    std::optional<QString> m_details;
    std::optional<QString> m_hint;
    Json m_detailsJson;
    bool m_paced = false;
};

}  // namespace zelmo::gateway
