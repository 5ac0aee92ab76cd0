#include "features/softphone/presentation/number_actions.h"

#include "core/notifications/app_toast.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/softphone/presentation/widgets/calling_bottom_sheet.h"
#include "features/softphone/presentation/widgets/softphone_icons.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_icons.h"

#include "routing/router.h"
#include "routing/uri.h"
#include "state/provider_container.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

using NumberAction = NumberActionsMenu::NumberAction;

// The sheet's entries; creating and filling contacts comes with the contact form.
QPushButton* entry(const QIcon& icon, const QString& label, bool enabled, QWidget* parent) {
    auto* button = new QPushButton(icon, label, parent);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 20px; border: none; min-height: 48px; }"));
    button->setEnabled(enabled);
    return button;
}

}  // namespace

NumberActionsMenu::NumberActionsMenu(state::ProviderContainer& container, routing::Router& router,
                                     std::function<QString()> number, std::function<void()> onDone, QWidget* parent)
    : QToolButton(parent) {
    setIcon(SoftphoneIcons::icon(SoftphoneIcons::Glyph::more, AppColors::muted()));
    setToolTip(QStringLiteral("Number options"));
    setAccessibleName(QStringLiteral("Number options"));
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this, &container, &router, number = std::move(number), onDone = std::move(onDone)] {
        _showNumberActions(this, container, router, number(), onDone);
    });
}

QCoro::Task<> NumberActionsMenu::_showNumberActions(QWidget* context, state::ProviderContainer& container,
                                                    routing::Router& router, QString number, std::function<void()> onDone) {
    QPointer<QWidget> asker(context);
    auto* sheet = new CallingBottomSheet(context);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 24, 0, 16);
    column->setSpacing(0);
    std::optional<NumberAction> chosen;
    const QColor ink = sheet->palette().color(QPalette::WindowText);
    const std::tuple<NumberAction, QIcon, QString, bool> entries[] = {
        {NumberAction::create, AppIcons::icon(AppIcons::Glyph::plus, ink), QStringLiteral("Create new contact"), false},
        {NumberAction::save, AppIcons::icon(AppIcons::Glyph::users, ink), QStringLiteral("Save to existing"), true},
        {NumberAction::message, AppIcons::icon(AppIcons::Glyph::message, ink), QStringLiteral("Send message"), true},
    };
    for (const auto& [action, icon, label, enabled] : entries) {
        QPushButton* button = entry(icon, label, enabled, sheet);
        column->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, &chosen, action] {
            chosen = action;
            sheet->accept();
        });
    }
    co_await sheet->present();
    sheet->deleteLater();
    if (!chosen || !asker) {
        co_return;
    }
    co_await run(*chosen, context, container, router, number, std::move(onDone));
}

QCoro::Task<> NumberActionsMenu::run(NumberAction action, QWidget* context, state::ProviderContainer& container,
                                     routing::Router& router, QString number, std::function<void()> onDone) {
    switch (action) {
    case NumberAction::message:
        router.go(QStringLiteral("/sms?to=") + routing::Uri::encodeComponent(number));
        break;
    case NumberAction::create:
        // Offered once contacts can be created from here; the entry stays disabled until then.
        break;
    case NumberAction::save:
        co_await _saveNumberToExisting(context, container, number);
        if (onDone) {
            onDone();
        }
        break;
    }
}

QCoro::Task<> NumberActionsMenu::_saveNumberToExisting(QWidget* context, state::ProviderContainer& container, QString) {
    // Picking a contact and filling the number into its form comes with the contact form; until then
    // the picker has no contacts to offer.
    const state::AsyncValue<std::vector<Contact>> contacts = container.read(contactPickerProvider);
    if (contacts.hasError()) {
        AppToast::error(context, contacts.error());
    } else if (contacts.valueOrNull().value_or(std::vector<Contact>{}).empty()) {
        AppToast::warning(context, QStringLiteral("There are no existing contacts yet."));
    }
    co_return;
}

}  // namespace zelmo
