/*
 * Reads typed columns out of a JSON object with three outcomes: a value, none for a missing or
 * null column, or a RowTypeError. Lookups go through column, which treats missing and null alike,
 * and typed adds the type check on top. Nested objects and lists give new readers whose names
 * extend the parent's, so a failure deep inside a row reports its whole path. Readers point into
 * the JSON and copy none of it.
 */
#include "core/data/row_reader.h"

#include "core/data/backend_timestamp.h"
#include "core/errors/row_type_error.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zelmo {

RowReader::RowReader(const Json& row, QString name) : m_row(&row), m_name(std::move(name)) {
    if (!row.is_object()) {
        throw RowTypeError(m_name, QStringLiteral("an object"));
    }
}

std::vector<RowReader> RowReader::rows(const Json& rows, const QString& name) {
    if (!rows.is_array()) {
        throw RowTypeError(name, QStringLiteral("a list"));
    }
    std::vector<RowReader> readers;
    readers.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The third row of "profiles" is named "profiles[2]", so its column "role" fails as
        // "profiles[2].role".
        readers.emplace_back(rows[i], QStringLiteral("%1[%2]").arg(name).arg(i));
    }
    return readers;
}

std::optional<QString> RowReader::text(const char* key) const {
    const Json* value = typed(key, &Json::is_string, "text");
    return value ? std::optional(QString::fromStdString(value->get_ref<const std::string&>())) : std::nullopt;
}

QString RowReader::requiredText(const char* key) const {
    auto value = text(key);
    // fail does not return, so the dereference below is reached only with a value.
    if (!value) {
        fail(key, "present");
    }
    return *std::move(value);
}

std::optional<qint64> RowReader::integer(const char* key) const {
    const Json* value = column(key);
    if (!value) {
        return std::nullopt;
    }
    // Unsigned values are checked first, because one above the signed maximum, such as
    // 9223372036854775808, would wrap to a negative number in the conversion.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            fail(key, "an integer in range");
        }
        return static_cast<qint64>(number);
    }
    // Negative integers pass here; a number stored as floating point is refused even when it is
    // whole, as 1.0 is.
    if (!value->is_number_integer()) {
        fail(key, "an integer");
    }
    return value->get<qint64>();
}

qint64 RowReader::requiredInteger(const char* key) const {
    const auto value = integer(key);
    if (!value) {
        fail(key, "present");
    }
    return *value;
}

std::optional<double> RowReader::decimal(const char* key) const {
    const Json* value = typed(key, &Json::is_number, "a number");
    return value ? std::optional(value->get<double>()) : std::nullopt;
}

std::optional<double> RowReader::truncatedWithin(const char* key, double lowest) const {
    const auto value = decimal(key);
    if (!value) {
        return std::nullopt;
    }
    // Cutting comes before the range check, so for a 32-bit type 2147483647.9 becomes 2147483647
    // and passes.
    const double whole = std::trunc(*value);
    // For a 32-bit type this accepts -2147483648 up to but not including 2147483648. The upper
    // bound is exclusive because the 64-bit maximum has no exact double, while the power of two
    // above it has. The negated form also refuses NaN, which fails both comparisons.
    if (!(whole >= lowest && whole < -lowest)) {
        fail(key, "a whole number in range");
    }
    return whole;
}

std::optional<bool> RowReader::boolean(const char* key) const {
    const Json* value = typed(key, &Json::is_boolean, "a boolean");
    return value ? std::optional(value->get<bool>()) : std::nullopt;
}

std::optional<QDateTime> RowReader::timestamp(const char* key) const {
    const Json* value = column(key);
    // Goes through column and not typed, since fromJson takes a value of any JSON type and answers
    // none for what it cannot read.
    return value ? BackendTimestamp::fromJson(*value) : std::nullopt;
}

QDateTime RowReader::requiredTimestamp(const char* key) const {
    const auto value = timestamp(key);
    if (!value) {
        fail(key, "a timestamp");
    }
    return *value;
}

std::optional<Money> RowReader::money(const char* key, const QString& currency) const {
    const Json* value = column(key);
    if (!value) {
        return std::nullopt;
    }
    auto amount = Money::fromJson(*value, currency);
    // Unlike a timestamp, an amount that cannot be read throws, so it is not mistaken for an
    // absent one.
    if (!amount) {
        fail(key, "an exact amount");
    }
    return amount;
}

std::optional<RowReader> RowReader::object(const char* key) const {
    const Json* value = typed(key, &Json::is_object, "an object");
    // The nested reader points into the same JSON, so it may outlive this reader but not the row.
    return value ? std::optional(RowReader(*value, path(key))) : std::nullopt;
}

std::optional<QString> RowReader::embeddedText(const char* embed, const char* key) const {
    const std::optional<RowReader> record = object(embed);
    // A missing embed gives none, but an embed that is not an object, or a column in it that is
    // not a text, still throws.
    return record ? record->text(key) : std::nullopt;
}

const Json* RowReader::list(const char* key) const {
    return typed(key, &Json::is_array, "a list");
}

std::vector<RowReader> RowReader::objects(const char* key) const {
    const Json* value = list(key);
    return value ? rows(*value, path(key)) : std::vector<RowReader>{};
}

QStringList RowReader::texts(const char* key) const {
    const Json* value = list(key);
    QStringList texts;
    if (!value) {
        return texts;
    }
    texts.reserve(static_cast<qsizetype>(value->size()));
    for (const Json& item : *value) {
        if (!item.is_string()) {
            // The failure names the column and not the position of the item, and one wrong item
            // refuses the whole list.
            fail(key, "a list of texts");
        }
        texts.append(QString::fromStdString(item.get_ref<const std::string&>()));
    }
    return texts;
}

const Json* RowReader::column(const char* key) const {
    // find is meant for objects, which the constructor has made sure of.
    const auto it = m_row->find(key);
    return it == m_row->end() || it->is_null() ? nullptr : &*it;
}

// `is` is one of Json's own type tests, such as &Json::is_string. An absent column skips the test
// and comes back as null, so callers have only null to check for.
const Json* RowReader::typed(const char* key, bool (Json::*is)() const noexcept, const char* expected) const {
    const Json* value = column(key);
    if (value && !(value->*is)()) {
        fail(key, expected);
    }
    return value;
}

QString RowReader::path(const char* key) const {
    return m_name + QLatin1Char('.') + QString::fromUtf8(key);
}

void RowReader::fail(const char* key, const char* expected) const {
    throw RowTypeError(path(key), QString::fromLatin1(expected));
}

}  // namespace zelmo
