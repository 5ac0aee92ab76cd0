#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace zelmo {

// An extension is what a caller keys in on a phone's keypad: two to six digits (the database holds
// the same rule). A blank extension means none.
struct ExtensionRule {
    static std::optional<QString> problem(const QString& text) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{2,6}$"));
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || digits.match(trimmed).hasMatch()) {
            return std::nullopt;
        }
        return QStringLiteral("Use 2 to 6 digits");
    }
};

}  // namespace zelmo
