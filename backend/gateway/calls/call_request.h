#pragma once

#include <base/json.h>

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo::gateway {

// Reads the keys of a softphone function's JSON body. A missing (when required), mistyped or
// malformed value throws a 400 FunctionFailure with the code "invalid_<key>" before anything is
// written, so user text reaches the database only as checked, bound values.
class CallRequest {
public:
    explicit CallRequest(const Json& body) : m_body(body) {}

    QString uuid(const char* key) const;
    // A yes or no; absent or null read as no.
    bool flag(const char* key) const;
    // A number to dial: in E.164 form and valid for its country.
    QString phone(const char* key) const;
    // A number in E.164 form (at most 15 digits), as the provider reports it; absent, null or empty
    // text read as none.
    std::optional<QString> optionalPhone(const char* key) const;
    // An id the provider gave (call, session, leg or call-control id).
    QString providerId(const char* key) const;
    std::optional<QString> optionalProviderId(const char* key) const;
    // An ISO 8601 instant, in UTC; one without an offset is read as UTC.
    std::optional<QDateTime> optionalTimestamp(const char* key) const;

    static bool isProviderId(const QString& text);
    static bool isUuid(const QString& text);
    static std::optional<QDateTime> parseTimestamp(const QString& text);

private:
    // The key's text; none when absent or null; throws when it holds something else.
    std::optional<QString> text(const char* key) const;
    [[noreturn]] static void refuse(const char* key, const QString& expected);

    const Json& m_body;
};

}  // namespace zelmo::gateway
