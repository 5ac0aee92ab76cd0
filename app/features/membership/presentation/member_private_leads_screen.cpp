/*
 * Shows the member's private leads and lets the member add or delete one. The listener passes each
 * state of the leads provider to show(), which draws the list, an invitation to add a first lead,
 * an error or a loading body. Adding and deleting run as coroutines that open a dialog and start a
 * session job; neither touches the list itself, which changes only when the provider reports new
 * leads. Waits on dialogs go through whileAlive, as the screen may be destroyed while one is open.
 */
#include "features/membership/presentation/member_private_leads_screen.h"

#include "core/errors/failure_texts.h"
#include "core/notifications/action_reporter.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "core/utils/text/email_address.h"
#include "core/utils/text/field_limits.h"
#include "features/membership/application/membership_providers.h"
#include "features/membership/application/private_lead_changes.h"
#include "features/membership/presentation/membership_display.h"
#include "features/membership/presentation/widgets/body_state.h"
#include "features/membership/presentation/widgets/form_fields.h"
#include "features/membership/presentation/widgets/membership_page.h"
#include "features/membership/presentation/widgets/record_list.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/confirmed_delete.h"
#include "shared/widgets/form_scaffold_dialog.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_header.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

using Display = MembershipDisplay;

// The number and the address are checked as the server checks them, under their fields before Save.
std::optional<QString> phoneProblem(const QString& text) {
    // Blank input is tested first so that it gets the "required" message rather than the one for a
    // number that cannot be dialled. An empty optional means the field has no problem.
    if (text.trimmed().isEmpty()) {
        return QStringLiteral("Phone number is required");
    }
    return Phone::isDialable(text) ? std::nullopt : std::optional(QString::fromLatin1(failure_texts::kNotDialable));
}

std::optional<QString> emailProblem(const QString& text) {
    // The e-mail is optional: blank or only spaces passes, and anything else must look like an
    // address.
    return text.trimmed().isEmpty() || looksLikeEmailAddress(text) ? std::nullopt
                                                                    : std::optional(QStringLiteral("Enter a valid email address"));
}

}  // namespace

MemberPrivateLeadsScreen::MemberPrivateLeadsScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_add(PageHeader::actionButton(MaterialIcons::icon(u"add", AppColors::onColor()), QStringLiteral("Add lead"), false)) {
    // Created in the body, not the initializer list, because it takes m_add. Members are
    // initialized in declaration order and m_page is declared first, so in the list it would
    // receive a button pointer not yet set.
    m_page = new MembershipPage(QStringLiteral("My Private Leads"), QStringLiteral("Only you can read these lead records"), QList<QWidget*>{m_add});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(m_add, &QPushButton::clicked, this, [this] { _add(); });
    m_leads = container.listen(privateMemberLeadsProvider, [this](const state::AsyncValue<Json>& leads) { show(leads); }, true);
}

void MemberPrivateLeadsScreen::show(const state::AsyncValue<Json>& leads) {
    m_page->setBody(leads.when(
        [this](const Json& rows) -> QWidget* {
            return rows.empty() ? BodyState::empty(QStringLiteral("Add your first private lead.")) : list(rows);
        },
        [](std::exception_ptr error) { return BodyState::failed(Display::failureText(error)); },
        [this] { return BodyState::loading(m_container.read(uiClockProvider)); }));
}

QWidget* MemberPrivateLeadsScreen::list(const Json& leads) {
    QList<RecordList::Line> lines;
    for (const Json& lead : leads) {
        const Json& contact = Display::field(lead, "contact");
        const std::optional<QString> phone = Display::text(contact, "phone_primary_e164");
        auto* remove = new QToolButton;
        remove->setAutoRaise(true);
        remove->setIcon(MaterialIcons::icon(u"delete", AppColors::danger()));
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setAccessibleName(QStringLiteral("Delete"));
        // The name is preferred, then the phone number, then "Lead". A lead without a name
        // therefore shows its number twice, as title and as the line below.
        const QString title = Display::text(contact, "full_name").value_or(phone.value_or(QStringLiteral("Lead")));
        // The id and title are copied into the handler, since it runs on a later click, when the
        // row it was built from may be gone.
        connect(remove, &QToolButton::clicked, this,
                [this, id = Display::text(lead, "id").value_or(QString()), title] { deleteLead(id, title); });
        lines.append({title, phone.value_or(QString()), remove});
    }
    return new RecordList(lines);
}

QCoro::Task<> MemberPrivateLeadsScreen::deleteLead(QString leadId, QString title) {
    // A plain lambda that returns the job's task, not a coroutine, so no suspended frame depends
    // on its captures. The job starts only when the lambda is called, and the container is
    // captured directly rather than through the screen.
    auto remove = [&container = m_container, reporter = ActionReporter(this), leadId]() -> QCoro::Task<> {
        return startSessionJob<PrivateLeadDelete>(container, reporter, leadId)->result();
    };
    QCoro::Task<> deleting = ConfirmedDelete::run(this, QStringLiteral("Delete \"%1\"?").arg(title),
                                                  QStringLiteral("The lead is removed from your private leads. Its number can be added again later."),
                                                  std::move(remove), QStringLiteral("Lead deleted."));
    co_await whileAlive(this, std::move(deleting));
}

QCoro::Task<> MemberPrivateLeadsScreen::_add() {
    // One add dialog at a time: a second click while it is open does nothing.
    if (m_dialog) {
        co_return;
    }
    state::ProviderContainer& container = m_container;
    auto* dialog = new FormScaffoldDialog(QStringLiteral("Add private lead"), QStringLiteral("Save"), this, container.read(uiClockProvider));
    dialog->setFixedWidth(420);
    TextField* name = FormFields::text(QStringLiteral("Full name"), QStringLiteral("Full name is required"));
    TextField* phone = FormFields::checked(QStringLiteral("Phone number"), phoneProblem);
    TextField* email = FormFields::checked(QStringLiteral("Email"), emailProblem);
    name->setMaxLength(FieldLimits::personName);
    phone->setMaxLength(FieldLimits::phoneNumber);
    email->setMaxLength(FieldLimits::email);
    dialog->addField(name);
    dialog->addField(phone);
    dialog->addField(email);
    // The fields are read when the form is submitted, so the job gets the text as it stands then.
    // The handler captures the container and the dialog's own widgets, not the screen.
    dialog->setSubmit([&container, dialog, name, phone, email]() -> QCoro::Task<> {
        return startSessionJob<PrivateLeadAdd>(
                   container, ActionReporter(dialog),
                   PrivateLeadAdd::Lead{.email = email->text(), .fullName = name->text(), .phone = phone->text()})
            ->result();
    });
    // Set before asking so that addDialog() and the guard above see the open dialog, and cleared
    // after the wait so that the next click can open a new one.
    m_dialog = dialog;
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    co_await whileAlive(this, std::move(asking));
    m_dialog = nullptr;
}

}  // namespace zelmo
