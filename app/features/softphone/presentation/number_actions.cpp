/*
 * Implements a tool button that opens a sheet of three actions for a phone number and carries out
 * the one picked. A click reads the number, _showNumberActions waits for the sheet, and run then
 * goes to the text message route or opens a contact form, for an existing contact after a picker.
 * The steps are coroutines tied through whileAlive to the context widget, because the forms, the
 * toasts and the completion callback may need it.
 */
#include "features/softphone/presentation/number_actions.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/contacts/application/contact_opener_provider.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/softphone/presentation/widgets/calling_bottom_sheet.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

#include "routing/router.h"
#include "routing/uri.h"
#include "state/provider_container.h"

#include <QCoroFuture>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

using NumberAction = NumberActionsMenu::NumberAction;

using PickerList = state::AsyncValue<std::vector<Contact>>;

// The sheet's entries.
QPushButton* entry(const QIcon& icon, const QString& label, bool enabled, QWidget* parent) {
    auto* button = new QPushButton(icon, label, parent);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 20px; border: none; min-height: 48px; }"));
    button->setEnabled(enabled);
    return button;
}

// The picker's contacts once they have loaded (a failure is thrown).
QCoro::Task<std::vector<Contact>> loadedPickerContacts(state::ProviderContainer& container) {
    PickerList current = container.read(contactPickerProvider);
    if (current.isLoading()) {
        // QPromise can only be moved, so the listener shares it through a pointer, which also
        // leaves its closure copyable.
        auto promise = std::make_shared<QPromise<PickerList>>();
        promise->start();
        // The subscription sits in the coroutine frame, so listening lasts until this function
        // ends. Only the first settled value counts: another change before the coroutine resumes
        // finds the future finished and is dropped.
        state::ProviderSubscription watch = container.listen(contactPickerProvider, [promise](const PickerList& next) {
            if (!next.isLoading() && !promise->future().isFinished()) {
                promise->addResult(next);
                promise->finish();
            }
        });
        current = co_await promise->future();
    }
    co_return current.value();
}

}  // namespace

NumberActionsMenu::NumberActionsMenu(state::ProviderContainer& container, routing::Router& router,
                                     std::function<QString()> number, std::function<void()> onDone, QWidget* parent)
    : QToolButton(parent) {
    setIcon(MaterialIcons::icon(u"more_vert", AppColors::muted()));
    setToolTip(QStringLiteral("Number options"));
    setAccessibleName(QStringLiteral("Number options"));
    setAutoRaise(true);
    // The number is fetched at each click, so the actions work on what is entered then, not at
    // construction. The container and router are captured by reference and must outlive the
    // button.
    connect(this, &QToolButton::clicked, this, [this, &container, &router, number = std::move(number), onDone = std::move(onDone)] {
        _showNumberActions(this, container, router, number(), onDone);
    });
}

QCoro::Task<> NumberActionsMenu::_showNumberActions(QWidget* context, state::ProviderContainer& container,
                                                    routing::Router& router, QString number, std::function<void()> onDone) {
    auto* sheet = new CallingBottomSheet(context);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 24, 0, 16);
    column->setSpacing(0);
    // Stays empty when the sheet closes without a choice, and then nothing is run. The click
    // handlers write to it by reference, which works across the await because it lives in the
    // coroutine frame.
    std::optional<NumberAction> chosen;
    const QColor ink = sheet->palette().color(QPalette::WindowText);
    const std::tuple<NumberAction, QIcon, QString, bool> entries[] = {
        {NumberAction::create, MaterialIcons::icon(u"add", ink), QStringLiteral("Create new contact"), true},
        {NumberAction::save, MaterialIcons::icon(u"group", ink), QStringLiteral("Save to existing"), true},
        {NumberAction::message, MaterialIcons::icon(u"message", ink), QStringLiteral("Send message"), true},
    };
    for (const auto& [action, icon, label, enabled] : entries) {
        QPushButton* button = entry(icon, label, enabled, sheet);
        column->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, &chosen, action] {
            // Set before accept(), because closing the sheet can resume the waiting coroutine,
            // which reads the choice next.
            chosen = action;
            sheet->accept();
        });
    }
    co_await whileAlive(context, sheet->present());
    // Deletion is deferred because the coroutine may have been resumed from within a signal of the
    // sheet or its buttons.
    sheet->deleteLater();
    if (!chosen) {
        co_return;
    }
    co_await whileAlive(context, run(*chosen, context, container, router, number, std::move(onDone)));
}

QCoro::Task<> NumberActionsMenu::run(NumberAction action, QWidget* context, state::ProviderContainer& container,
                                     routing::Router& router, QString number, std::function<void()> onDone) {
    switch (action) {
    case NumberAction::message:
        // The number is escaped because a bare plus sign, as in +4930, is commonly read as a space
        // in a query. This action does not call onDone.
        router.go(QStringLiteral("/sms?to=") + routing::Uri::encodeComponent(number));
        break;
    case NumberAction::create: {
        const std::shared_ptr<const ContactOpener> opener = container.read(contactOpenerProvider);
        QCoro::Task<bool> form = opener->openForm(context, std::nullopt, number);
        co_await whileAlive(context, std::move(form));
        // The form's result is not looked at, so onDone also follows a form that returned false;
        // an exception skips it.
        if (onDone) {
            onDone();
        }
        break;
    }
    case NumberAction::save:
        // Returns normally too when there are no contacts, none is picked or an error became a
        // toast, so onDone still runs then. OwnerGone passes through and skips it.
        co_await whileAlive(context, _saveNumberToExisting(context, container, number));
        if (onDone) {
            onDone();
        }
        break;
    }
}

QCoro::Task<> NumberActionsMenu::_saveNumberToExisting(QWidget* context, state::ProviderContainer& container,
                                                       QString number) {
    try {
        const std::shared_ptr<const ContactOpener> opener = container.read(contactOpenerProvider);
        QCoro::Task<std::vector<Contact>> load = loadedPickerContacts(container);
        std::vector<Contact> contacts = co_await whileAlive(context, std::move(load));
        if (contacts.empty()) {
            AppToast::warning(context, QStringLiteral("There are no existing contacts yet."));
            co_return;
        }
        QCoro::Task<std::optional<Contact>> pick = opener->pick(std::move(contacts), context->window());
        std::optional<Contact> chosen = co_await whileAlive(context, std::move(pick));
        if (!chosen) {
            co_return;
        }
        QCoro::Task<bool> form = opener->openForm(context, std::move(chosen), number);
        co_await whileAlive(context, std::move(form));
    } catch (const OwnerGone&) {
        // The context is gone, so the catch-all below must not get this exception: its toast needs
        // the widget.
        throw;
    } catch (...) {
        AppToast::error(context, std::current_exception());
    }
}

}  // namespace zelmo
