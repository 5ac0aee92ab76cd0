#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace zelmo {

// The application's one error type: a sentence for the user, a machine code, and the error it came from.
// Repositories and controllers rethrow whatever reached them as AppFailure::from(error).
class AppFailure : public std::exception {
public:
    explicit AppFailure(QString message, std::optional<QString> code = std::nullopt,
                        std::exception_ptr cause = nullptr);

    const QString& message() const { return m_message; }
    const std::optional<QString>& code() const { return m_code; }
    const std::exception_ptr& cause() const { return m_cause; }

    // "AppFailure(<code>): <message>", with "null" for a missing code.
    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

    // Maps any thrown object to an AppFailure. Never throws; an AppFailure comes back as an equal copy
    // that shares its cause.
    static AppFailure from(std::exception_ptr error) noexcept;
    static AppFailure from(const std::exception& error) noexcept;

private:
    static AppFailure classify(const std::exception& error, std::exception_ptr cause);

    QString m_message;
    std::optional<QString> m_code;
    std::exception_ptr m_cause;
    std::string m_what;
};

}  // namespace zelmo
