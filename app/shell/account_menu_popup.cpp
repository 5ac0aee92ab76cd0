/*
 * Builds a popup with a profile header and a column of buttons, and reports the chosen one as a
 * string. addEntry appends to the column the constructor has set up, so the order of the calls is
 * the order on screen. Each button carries its value as a property, by which entry() finds it
 * again.
 */
#include "shell/account_menu_popup.h"

#include "core/theme/style_role.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

QFrame* menuDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    StyleRoles::apply(line, StyleRole::Divider);
    return line;
}

}  // namespace

AccountMenuPopup::AccountMenuPopup(const Profile& profile, QWidget* parent) : QFrame(parent, Qt::Popup) {
    setObjectName(QStringLiteral("accountMenu"));
    // Closing by a chosen entry or by a click outside both delete the popup, so whoever keeps a
    // pointer to it needs one that clears itself, like the QPointer in AccountMenu.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(260);
    StyleRoles::apply(this, StyleRole::Popup);

    // Has to be in place before the first addEntry, which adds its button through layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);

    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(12, 8, 12, 10);
    headerColumn->setSpacing(2);
    auto* name = new PlainLabel(profile.fullName(), header);
    name->setFont(Typography::strong());
    auto* email = new PlainLabel(profile.email(), header);
    email->setFont(Typography::caption());
    Typography::setMuted(email);
    headerColumn->addWidget(name);
    headerColumn->addWidget(email);
    headerColumn->addSpacing(6);
    headerColumn->addWidget(new AppPill(profile.role().label(), AppColors::brand(), {}, true, header), 0, Qt::AlignLeft);
    column->addWidget(header);
    column->addWidget(menuDivider(this));
    addEntry(QStringLiteral("profile"), QStringLiteral("Profile"), QStringLiteral("person_outline"), false);
    addEntry(QStringLiteral("signout"), QStringLiteral("Sign out"), QStringLiteral("logout"), true);
    column->addWidget(menuDivider(this));
    addEntry(QStringLiteral("exit"), QStringLiteral("Exit app"), QStringLiteral("close"), false);
}

void AccountMenuPopup::addEntry(const QString& value, const QString& text, const QString& icon, bool danger) {
    // The icon is drawn once in this colour and does not follow a later theme change; AccountMenu
    // builds a new popup for each opening, which then takes the current colours.
    const QColor ink = danger ? AppColors::asText(AppColors::danger()) : palette().color(QPalette::WindowText);
    auto* button = new QPushButton(MaterialIcons::icon(icon, ink), text, this);
    StyleRoles::apply(button, danger ? StyleRole::DangerEntry : StyleRole::MenuEntry);
    button->setProperty("value", value);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, value] {
        // Closed first, so the popup is off the screen before a receiver opens a dialog.
        // WA_DeleteOnClose defers the deletion to the event loop, so the signal can still be
        // emitted from here.
        close();
        emit chosen(value);
    });
    layout()->addWidget(button);
}

// Null when no button carries the value.
QPushButton* AccountMenuPopup::entry(const QString& value) const {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->property("value").toString() == value) {
            return button;
        }
    }
    return nullptr;
}

}  // namespace zelmo
