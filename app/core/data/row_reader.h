#pragma once

#include "base/json.h"
#include "core/utils/money/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace zelmo {

// Strict, typed access to one row of the backend (a JSON object), for every record's fromMap. A
// missing or null column reads as absent; a column holding another JSON type than the one asked for
// throws RowTypeError naming the column (never its value), which AppFailure::from turns into the
// generic failure text. The required… forms also throw when the column is absent.
//
// Timestamps follow BackendTimestamp: an unreadable one reads as none (only requiredTimestamp
// fails on it). Enumerations are read by their wire text; an unknown text gives none, so each record
// applies its own default. Embeds are objects or null; to-many embeds and array columns are lists.
//
// The reader points into the JSON it was given, which must outlive it.
class RowReader {
public:
    // `name` prefixes the column in failures ("profiles.role"); throws RowTypeError when `row` is
    // not an object.
    explicit RowReader(const Json& row, QString name = QStringLiteral("row"));
    // The rows of a reply (a JSON array of objects).
    static std::vector<RowReader> rows(const Json& rows, const QString& name);

    // Present and not null.
    bool has(const char* key) const { return column(key) != nullptr; }
    const Json& json() const { return *m_row; }

    std::optional<QString> text(const char* key) const;
    QString requiredText(const char* key) const;
    // Whole JSON numbers within the 64-bit range; 1.5 and 1.0 are not integers.
    std::optional<qint64> integer(const char* key) const;
    qint64 requiredInteger(const char* key) const;
    // Any JSON number.
    std::optional<double> decimal(const char* key) const;
    // Any JSON number cut towards zero to a whole number of type `Whole` (12.7 reads as 12, -2.5 as
    // -2); a number outside that type's range throws like a wrongly typed column.
    template <class Whole = qint64>
    std::optional<Whole> truncated(const char* key) const {
        static_assert(std::is_integral_v<Whole> && std::is_signed_v<Whole>);
        const auto whole = truncatedWithin(key, static_cast<double>(std::numeric_limits<Whole>::min()));
        return whole ? std::optional<Whole>(static_cast<Whole>(*whole)) : std::nullopt;
    }
    std::optional<bool> boolean(const char* key) const;
    std::optional<QDateTime> timestamp(const char* key) const;
    // Throws when the column is absent or is not a timestamp.
    QDateTime requiredTimestamp(const char* key) const;
    // A numeric column (JSON number or decimal text) in `currency`, exactly; a value that is not a
    // plain decimal or has more digits than the currency's minor unit throws.
    std::optional<Money> money(const char* key, const QString& currency) const;

    // The enumeration value whose wire text the column holds; none when absent or unknown.
    template <class Enum>
    std::optional<Enum> wire(const char* key) const {
        if (const auto value = Enum::find(text(key))) {
            return Enum(*value);
        }
        return std::nullopt;
    }

    // An embedded record: an object, or none for null or absent.
    std::optional<RowReader> object(const char* key) const;
    // A text column of an embedded record; none when the embed or its column is null or absent.
    std::optional<QString> embeddedText(const char* embed, const char* key) const;
    // A list kept as JSON, whatever its items; null when absent.
    const Json* list(const char* key) const;
    // A to-many embed: a list of objects; empty when absent.
    std::vector<RowReader> objects(const char* key) const;
    // An array column of texts; empty when absent. Null elements are refused like any other type.
    QStringList texts(const char* key) const;

private:
    const Json* column(const char* key) const;
    // `lowest` is a signed type's minimum, a power of two whose negation is one past its maximum.
    std::optional<double> truncatedWithin(const char* key, double lowest) const;
    const Json* typed(const char* key, bool (Json::*is)() const noexcept, const char* expected) const;
    QString path(const char* key) const;
    [[noreturn]] void fail(const char* key, const char* expected) const;

    const Json* m_row;
    QString m_name;
};

}  // namespace zelmo
