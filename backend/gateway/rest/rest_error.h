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

    static RestError parse(const QString& message, const QString& details = {}) {
        return RestError(400, QStringLiteral("PGRST100"), message,
                         details.isEmpty() ? std::nullopt : std::optional<QString>(details));
    }

    const char* what() const noexcept override { return "rest error"; }
    int status() const { return m_status; }
    HttpReply reply() const {
        const auto optional = [](const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); };
        return HttpReply::json(m_status, Json{{"code", m_code.toStdString()}, {"details", m_detailsJson.is_null() ? optional(m_details) : m_detailsJson},
                                              {"hint", optional(m_hint)}, {"message", m_message.toStdString()}});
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
};

}  // namespace zelmo::gateway
