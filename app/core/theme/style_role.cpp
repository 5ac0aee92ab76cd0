/*
 * Marks a widget with a role by writing a name into a dynamic property, and builds the selector
 * that matches that name. apply and clear both go through restyle, which leaves unchanged widgets
 * alone and has the style match its rules again where needed.
 */
#include "core/theme/style_role.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace zelmo {
namespace {

constexpr const char* kProperty = "role";

QString nameOf(StyleRole role) {
    switch (role) {
    case StyleRole::Card:
        return QStringLiteral("card");
    case StyleRole::TopBar:
        return QStringLiteral("topBar");
    case StyleRole::Divider:
        return QStringLiteral("divider");
    case StyleRole::Title:
        return QStringLiteral("title");
    case StyleRole::Muted:
        return QStringLiteral("muted");
    case StyleRole::Error:
        return QStringLiteral("error");
    case StyleRole::Outlined:
        return QStringLiteral("outlined");
    case StyleRole::DangerOutlined:
        return QStringLiteral("dangerOutlined");
    case StyleRole::BareList:
        return QStringLiteral("bareList");
    case StyleRole::Danger:
        return QStringLiteral("danger");
    case StyleRole::Confirm:
        return QStringLiteral("confirm");
    case StyleRole::Link:
        return QStringLiteral("link");
    case StyleRole::DangerLink:
        return QStringLiteral("dangerLink");
    case StyleRole::DangerLast:
        return QStringLiteral("dangerLast");
    case StyleRole::Popup:
        return QStringLiteral("popup");
    case StyleRole::MenuEntry:
        return QStringLiteral("menuEntry");
    case StyleRole::DangerEntry:
        return QStringLiteral("dangerEntry");
    }
    // The switch has no default, so a compiler can warn about a role without a name; only a value
    // outside the enum gets here.
    return {};
}

void restyle(QWidget* widget, const QVariant& value) {
    // An unset property reads as an invalid QVariant, so clearing a widget without a role also
    // ends here and saves the costly polish.
    if (widget->property(kProperty) == value) {
        return;
    }
    widget->setProperty(kProperty, value);
    // Qt matches property selectors when a widget is polished: one already polished is done again.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        // Unpolishing comes first so that the old role's look is dropped before the rules are
        // matched anew.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

}  // namespace

void StyleRoles::apply(QWidget* widget, StyleRole role) { restyle(widget, nameOf(role)); }

// Setting an invalid QVariant removes a dynamic property, so no role selector matches the widget
// any longer.
void StyleRoles::clear(QWidget* widget) { restyle(widget, QVariant()); }

bool StyleRoles::has(const QWidget* widget, StyleRole role) { return widget->property(kProperty) == nameOf(role); }

// The selector compares the whole value, so the rule for "danger" does not also catch
// "dangerLink".
QString StyleRoles::selector(StyleRole role) { return QStringLiteral("[%1=\"%2\"]").arg(QLatin1String(kProperty), nameOf(role)); }

}  // namespace zelmo
