/*
 * Works out which fields an audited action changed and puts their names and values into words.
 * between() gathers the keys of both sides, looks each one up through valueAt() and keeps the
 * pairs that differ. For display, displayValue() with a key first tries the rules that belong to
 * that field and otherwise falls back to displayValue() without one, which calls itself for the
 * items of lists and objects. The lookup tables are built on first use and not changed afterwards.
 */
#include "features/audit/domain/audit_changes.h"

#include "core/data/backend_timestamp.h"
#include "core/utils/formatters/fmt.h"
#include "features/auth/domain/app_role.h"
#include "features/payroll/domain/payroll_amount.h"
#include "features/permissions/domain/navigation.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace zelmo {
namespace {

// Recorded among the values but not a field: collectKeys() leaves it out, and targetName() reads
// it.
constexpr const char* kTargetName = "target_name";

// Returned by reference to one lasting table, which lets fieldLabel() compare iterators from
// separate calls.
const QHash<QString, QString>& ownLabels() {
    static const QHash<QString, QString> labels{
        {QStringLiteral("enabled"), QStringLiteral("Can open the page")},
        {QStringLiteral("is_active"), QStringLiteral("Active")},
        {QStringLiteral("ring_timeout"), QStringLiteral("Ring time")},
        {QStringLiteral("business_hours"), QStringLiteral("During business hours")},
        {QStringLiteral("timezone"), QStringLiteral("Time zone")},
        {QStringLiteral("holiday_date"), QStringLiteral("Date")},
        {QStringLiteral("sss_ee"), QStringLiteral("SSS")},
        {QStringLiteral("philhealth_ee"), QStringLiteral("PhilHealth")},
        {QStringLiteral("pagibig_ee"), QStringLiteral("Pag-IBIG")},
    };
    return labels;
}

// The payroll amounts the backend records: pesos.
bool isPay(const QString& key) {
    // Whole keys are matched, so a new pay field must be added here before displayValue() shows it
    // in pesos.
    static const QStringList keys{"basic_pay",   "night_differential", "overtime_pay",    "holiday_pay",
                                  "bonus",       "gross_pay",          "sss_ee",          "philhealth_ee",
                                  "pagibig_ee",  "withholding_tax",    "loan_deductions", "total_deductions",
                                  "net_pay",     "total_gross",        "total_net"};
    return keys.contains(key);
}

// "Contacts (/contacts)": the page as the navigation names it, for whichever role sees it.
std::optional<QString> pageName(const QString& path) {
    // The first role whose navigation has the path decides the label, so the order matters if
    // roles name a page differently. Paths must match exactly.
    for (const AppRole role : {AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member}) {
        for (const NavItem& item : navItemsFor(role)) {
            if (item.path() == path) {
                return item.label() + QStringLiteral(" (") + path + QLatin1Char(')');
            }
        }
    }
    return std::nullopt;
}

// A missing object, a missing key and a JSON null all come back as none, which is why between()
// sees no change from a null to an absent key.
std::optional<Json> valueAt(const std::optional<Json>& values, const std::string& key) {
    if (!values) {
        return std::nullopt;
    }
    const auto found = values->find(key);
    if (found == values->end() || found->is_null()) {
        return std::nullopt;
    }
    return *found;
}

// Called once for each side with the same list. The search keeps first positions and drops
// repeats: keys a, b and then b, c give a, b, c.
void collectKeys(const std::optional<Json>& values, std::vector<std::string>& keys) {
    if (!values) {
        return;
    }
    for (const auto& [key, value] : values->items()) {
        if (key != kTargetName && std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
        }
    }
}

// A recorded date ("2026-03-20") or timestamp ("2026-03-20T02:00:00+00:00") read as people read
// dates: the day, and for a timestamp the local time too. Other texts are none.
std::optional<QString> dateText(const QString& text) {
    // The day pattern is closed at both ends, while the timestamp pattern is open after the
    // minutes and leaves seconds and offset to the parser. Text that has the shape but does not
    // parse is none as well, so the caller shows it as ordinary text.
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression instant(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}"));
    if (day.match(text).hasMatch()) {
        const std::optional<QDateTime> date = BackendTimestamp::parseAsWritten(text);
        return date ? std::optional<QString>(Fmt::date(date)) : std::nullopt;
    }
    if (instant.match(text).hasMatch()) {
        const std::optional<QDateTime> time = BackendTimestamp::parse(text);
        return time ? std::optional<QString>(Fmt::date(time) + QLatin1Char(' ') + Fmt::time(time)) : std::nullopt;
    }
    return std::nullopt;
}

// Strings are taken out directly because dump() would add quotes and escapes; a number such as 12
// dumps as it reads.
QString scalarText(const Json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

// "first_name" reads "First name"; a key that is nothing but "_" and blanks stays as it is.
QString plainLabel(const QString& key) {
    QString text = QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
    if (text.isEmpty()) {
        return key;
    }
    // Indexing needs at least one character, which the check above ensures.
    text[0] = text[0].toUpper();
    return text;
}

}  // namespace

std::vector<AuditChange> AuditChanges::between(const std::optional<Json>& before, const std::optional<Json>& after) {
    std::vector<std::string> keys;
    collectKeys(before, keys);
    collectKeys(after, keys);
    std::vector<AuditChange> changes;
    // With {"name": "A", "note": null} before and {"name": "B"} after, only "name" is kept. The
    // values are compared before they are moved into the result.
    for (const std::string& key : keys) {
        std::optional<Json> was = valueAt(before, key);
        std::optional<Json> is = valueAt(after, key);
        if (was != is) {
            changes.push_back({QString::fromStdString(key), std::move(was), std::move(is)});
        }
    }
    return changes;
}

std::optional<QString> AuditChanges::targetName(const std::optional<Json>& before, const std::optional<Json>& after) {
    // The newer values are asked first, so a renamed target goes by its new name. A name that is
    // empty or not a string is passed over, and the older values get their turn.
    for (const std::optional<Json>& values : {after, before}) {
        const std::optional<Json> name = valueAt(values, kTargetName);
        if (name && name->is_string() && !name->get<std::string>().empty()) {
            return QString::fromStdString(name->get<std::string>());
        }
    }
    return std::nullopt;
}

QString AuditChanges::fieldLabel(const QString& key) {
    if (const auto own = ownLabels().constFind(key); own != ownLabels().constEnd()) {
        return *own;
    }
    return plainLabel(key);
}

QString AuditChanges::displayValue(const std::optional<Json>& value) {
    if (!value || value->is_null()) {
        return QStringLiteral("Not set");
    }
    if (value->is_boolean()) {
        return value->get<bool>() ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    // Each item goes through the same rules as a whole value: ["a_b", null, true] reads "a b, Not
    // set, Yes".
    QStringList parts;
    if (value->is_array()) {
        for (const Json& item : *value) {
            parts.append(displayValue(item));
        }
        return parts.join(QStringLiteral(", "));
    }
    if (value->is_object()) {
        // Inside a value the names are read as written: the labels of our own are for whole fields.
        for (const auto& [key, item] : value->items()) {
            parts.append(plainLabel(QString::fromStdString(key)) + QStringLiteral(": ") + displayValue(item));
        }
        return parts.join(QStringLiteral(", "));
    }
    if (value->is_string()) {
        // Dates are tried first and only on strings; whatever is not a date goes on to the plain
        // text below.
        if (const std::optional<QString> date = dateText(scalarText(*value))) {
            return *date;
        }
    }
    const QString text = scalarText(*value).replace(QLatin1Char('_'), QLatin1Char(' '));
    return text.isEmpty() ? QStringLiteral("Empty") : text;
}

QString AuditChanges::displayValue(const QString& key, const std::optional<Json>& value) {
    if (!value || value->is_null()) {
        return displayValue(value);
    }
    if (isPay(key)) {
        // An amount that cannot be read as money falls through to the general rules, so the
        // recorded value still shows.
        if (const std::optional<Money> amount = Money::fromJson(*value, PayrollAmount::zero().currency())) {
            return PayrollAmount::peso(*amount);
        }
    }
    // Only whole numbers get the unit: 1 reads "1 second", 30 reads "30 seconds", and 30.5 goes on
    // to the general rules.
    if (key == QLatin1String("ring_timeout") && value->is_number_integer()) {
        const auto seconds = value->get<std::int64_t>();
        return QString::number(seconds) + (seconds == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
    }
    if (value->is_string()) {
        const QString text = QString::fromStdString(value->get<std::string>());
        // A role that is not found falls through as text, so "team_lead" would read "team lead".
        if (key == QLatin1String("role")) {
            if (const auto role = AppRole::find(text)) {
                return AppRole(*role).label();
            }
        }
        if (key == QLatin1String("page")) {
            if (const std::optional<QString> page = pageName(text)) {
                return *page;
            }
            // An unknown page is returned as written, since the general rules would turn the "_"
            // of a path into a space.
            return text;
        }
    }
    return displayValue(value);
}

}  // namespace zelmo
