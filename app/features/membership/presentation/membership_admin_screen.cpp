/*
 * Serves all the membership administration pages with one widget: the page title picks a section,
 * and the section fixes the subtitle, the header button, the provider listened to and the function
 * that draws its rows. Provider states flow through listenToSection() to a body of content, error
 * or loading text. Changes go the other way: a button starts a coroutine, which opens a dialog and
 * starts a session job. The drawing functions hold no rows, so the page changes when the provider
 * reports again. Two guards, m_form and m_reviewing, stop a second dialog of the same kind from
 * opening over the first.
 */
#include "features/membership/presentation/membership_admin_screen.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/owner_gone.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/membership/application/membership_admin_changes.h"
#include "features/membership/application/membership_providers.h"
#include "features/membership/presentation/membership_display.h"
#include "features/membership/presentation/widgets/body_state.h"
#include "features/membership/presentation/widgets/form_fields.h"
#include "features/membership/presentation/widgets/membership_page.h"
#include "features/membership/presentation/widgets/metric_grid.h"
#include "features/membership/presentation/widgets/payment_review_dialog.h"
#include "features/membership/presentation/widgets/record_list.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/form_scaffold_dialog.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/reason_dialog.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/typography.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

using Display = MembershipDisplay;
using Section = MembershipAdminScreen::Section;

// The switch has no default, so a compiler can warn when a new section is left out. The summary
// leaves the switch and takes the general text at the end, which also serves titles that
// sectionFor does not know.
QString subtitleOf(Section section) {
    switch (section) {
    case Section::members:
        return QStringLiteral("Create and manage member accounts");
    case Section::plans:
        return QStringLiteral("Reusable monthly membership plans");
    case Section::subscriptions:
        return QStringLiteral("Member plans, renewal dates and subscription status");
    case Section::billing:
        return QStringLiteral("Issued member bills and payment status");
    case Section::payments:
        return QStringLiteral("Review submitted GCash payment proofs");
    case Section::gcash:
        return QStringLiteral("Configure the GCash account shown to members");
    case Section::summary:
        break;
    }
    return QStringLiteral("Secure member subscriptions and monthly billing");
}

// The records of a section, or a line saying there are none.
QWidget* adminList(const QList<RecordList::Line>& lines) {
    return lines.isEmpty() ? BodyState::empty(QStringLiteral("No records yet.")) : new RecordList(lines);
}

QWidget* endText(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setFont(Typography::strong());
    return label;
}

}  // namespace

MembershipAdminScreen::MembershipAdminScreen(const QString& title, state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent), m_container(container), m_section(sectionFor(title)) {
    // Only the members and plans sections get a header button. In the others m_action stays null,
    // and the page below is given an empty list of actions.
    if (m_section == Section::members) {
        m_action = PageHeader::actionButton(MaterialIcons::icon(u"person_add", AppColors::onColor()), QStringLiteral("Add member"), false);
        connect(m_action, &QPushButton::clicked, this, [this] { _createMember(); });
    } else if (m_section == Section::plans) {
        m_action = PageHeader::actionButton(MaterialIcons::icon(u"add", AppColors::onColor()), QStringLiteral("New plan"), false);
        connect(m_action, &QPushButton::clicked, this, [this] { _createPlan(); });
    }
    m_page = new MembershipPage(title, subtitleOf(m_section), m_action ? QList<QWidget*>{m_action} : QList<QWidget*>{});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // Comes last because the listeners it registers write to m_page.
    listenToSection();
}

MembershipAdminScreen::Section MembershipAdminScreen::sectionFor(const QString& title) {
    // Several sections go by two titles, for example "Payment Submissions" and "Payment Reviews".
    // The match is exact, including case, and a title not listed here opens the summary. A renamed
    // page therefore needs its new title added, or it silently shows the wrong section.
    static const QHash<QString, Section> sections{
        {QStringLiteral("Members"), Section::members},
        {QStringLiteral("Member Management"), Section::members},
        {QStringLiteral("Subscription Plans"), Section::plans},
        {QStringLiteral("Subscriptions"), Section::subscriptions},
        {QStringLiteral("Member Billing"), Section::billing},
        {QStringLiteral("Payment Submissions"), Section::payments},
        {QStringLiteral("Payment Reviews"), Section::payments},
        {QStringLiteral("GCash Settings"), Section::gcash},
        {QStringLiteral("GCash Payment Settings"), Section::gcash},
    };
    return sections.value(title, Section::summary);
}

void MembershipAdminScreen::listenToSection() {
    // Takes a pointer to a const drawing function. _payments and _gcash are not const, because
    // their buttons start changes on the screen, so they do not fit and have their own listeners
    // below.
    const auto rowsOf = [this](const state::FutureProvider<Json>& provider, QWidget* (MembershipAdminScreen::*content)(const Json&) const) {
        // Both lambdas copy `content`, since they run after listenToSection has returned and its
        // parameters and locals are gone. One m_rows is enough because a screen keeps the same
        // section for life.
        m_rows = m_container.listen(
            provider, [this, content](const state::AsyncValue<Json>& rows) { showRows(rows, [this, content](const Json& r) { return (this->*content)(r); }); },
            true);
    };
    switch (m_section) {
    case Section::summary:
        // The summary holds a hash of counts rather than Json, so it cannot go through showRows
        // and repeats the same three-way choice of content, error and loading.
        m_rows = m_container.listen(
            membershipAdminSummaryProvider,
            [this](const state::AsyncValue<QHash<QString, int>>& counts) {
                m_page->setBody(counts.when([this](const QHash<QString, int>& c) { return _summary(c); },
                                            [](std::exception_ptr error) { return BodyState::failed(Display::failureText(error)); },
                                            [this] { return BodyState::loading(m_container.read(uiClockProvider)); }));
            },
            true);
        return;
    case Section::members:
        rowsOf(membershipMembersProvider, &MembershipAdminScreen::_members);
        return;
    case Section::plans:
        rowsOf(membershipPlansProvider, &MembershipAdminScreen::_plans);
        return;
    case Section::subscriptions:
        rowsOf(membershipSubscriptionsProvider, &MembershipAdminScreen::_subscriptions);
        return;
    case Section::billing:
        rowsOf(membershipBillsAdminProvider, &MembershipAdminScreen::_billing);
        return;
    case Section::payments:
        m_rows = m_container.listen(
            membershipPaymentsProvider,
            [this](const state::AsyncValue<Json>& rows) { showRows(rows, [this](const Json& r) { return _payments(r); }); }, true);
        return;
    case Section::gcash:
        m_rows = m_container.listen(
            membershipPaymentSettingsProvider,
            [this](const state::AsyncValue<Json>& row) { showRows(row, [this](const Json& r) { return _gcash(r); }); }, true);
        return;
    }
}

// The shared path for the Json sections: `content` is called only with loaded data, so the drawing
// functions need not handle loading or failure. They must still accept empty data, such as no rows
// or a null settings row.
void MembershipAdminScreen::showRows(const state::AsyncValue<Json>& rows, const std::function<QWidget*(const Json&)>& content) {
    m_page->setBody(rows.when(content, [](std::exception_ptr error) { return BodyState::failed(Display::failureText(error)); },
                              [this] { return BodyState::loading(m_container.read(uiClockProvider)); }));
}

QWidget* MembershipAdminScreen::_summary(const QHash<QString, int>& counts) const {
    // A key the hash does not hold counts as 0, because QHash::value returns a default int. A hash
    // with only "members" at 12 shows "12" there and "0" in the other five places.
    const auto count = [&counts](const char* key) { return QString::number(counts.value(QString::fromLatin1(key))); };
    const QColor blue = AppColors::brand();
    return new MetricGrid({
        {QStringLiteral("Total members"), count("members"), MaterialIcons::icon(u"group", blue)},
        {QStringLiteral("Active"), count("active"), MaterialIcons::icon(u"verified", blue)},
        {QStringLiteral("Payment due"), count("due"), MaterialIcons::icon(u"schedule", blue)},
        {QStringLiteral("Suspended"), count("suspended"), MaterialIcons::icon(u"pause_circle_outline", blue)},
        {QStringLiteral("Unpaid bills"), count("unpaid"), MaterialIcons::icon(u"receipt_long", blue)},
        {QStringLiteral("Pending reviews"), count("reviews"), MaterialIcons::icon(u"checklist", blue)},
    });
}

QWidget* MembershipAdminScreen::_members(const Json& rows) const {
    QList<RecordList::Line> lines;
    for (const Json& member : rows) {
        const QString email = Display::text(member, "email").value_or(QString());
        // A member without a name is listed by e-mail, which then appears on both lines.
        lines.append({Display::text(member, "full_name").value_or(email), email});
    }
    return adminList(lines);
}

QWidget* MembershipAdminScreen::_plans(const Json& rows) const {
    QList<RecordList::Line> lines;
    for (const Json& plan : rows) {
        // Only the Json value true makes a plan active; null or text such as "true" reads as
        // "Inactive".
        const bool active = Display::field(plan, "is_active") == Json(true);
        lines.append({Display::text(plan, "name").value_or(QString()),
                      Display::money(Display::field(plan, "price")) + QStringLiteral(" • ") +
                          (active ? QStringLiteral("Active") : QStringLiteral("Inactive"))});
    }
    return adminList(lines);
}

QWidget* MembershipAdminScreen::_subscriptions(const Json& rows) const {
    QList<RecordList::Line> lines;
    for (const Json& subscription : rows) {
        QString subtitle = Display::text(subscription, "subscription_plans", "name").value_or(QStringLiteral("Plan")) + QStringLiteral(" • ") +
                           Display::label(Display::field(subscription, "status"));
        // The renewal part is added only when there is a date, so a subscription without one ends
        // after its status instead of showing "Renews" with nothing behind it.
        if (const std::optional<QString> renews = Display::optionalDate(Display::field(subscription, "next_billing_date"))) {
            subtitle += QStringLiteral(" • Renews ") + *renews;
        }
        lines.append({Display::memberName(subscription), subtitle, endText(Display::money(Display::field(subscription, "price")))});
    }
    return adminList(lines);
}

QWidget* MembershipAdminScreen::_billing(const Json& rows) const {
    QList<RecordList::Line> lines;
    for (const Json& bill : rows) {
        // The status text comes from billStatus, given the whole bill, and not from the label of
        // its "status" field alone as for subscriptions. The due date follows only if there is
        // one.
        QString subtitle = Display::billStatus(bill);
        if (const std::optional<QString> due = Display::optionalDate(Display::field(bill, "due_date"))) {
            subtitle += QStringLiteral(" • Due ") + *due;
        }
        // The bill and its member share the title, as in "B-3 — " followed by the member's name; a
        // bill without a number is called "Bill".
        lines.append({Display::text(bill, "bill_number").value_or(QStringLiteral("Bill")) + QStringLiteral(" — ") + Display::memberName(bill), subtitle,
                      endText(Display::money(Display::field(bill, "amount")))});
    }
    return adminList(lines);
}

// The subtitle runs status, amount, reference, then the time sent. A missing reference still takes
// its place as "Ref -", while a missing time is dropped. Not const, because reviewControl connects
// a button that opens a review.
QWidget* MembershipAdminScreen::_payments(const Json& rows) {
    QList<RecordList::Line> lines;
    for (const Json& submission : rows) {
        QStringList subtitle{Display::label(Display::field(submission, "status")),
                             Display::money(Display::field(submission, "amount")),
                             QStringLiteral("Ref ") + Display::text(submission, "reference_number").value_or(QStringLiteral("-"))};
        if (const std::optional<QString> submitted = Display::optionalDate(Display::field(submission, "submitted_at"))) {
            subtitle << QStringLiteral("Submitted ") + *submitted;
        }
        lines.append({Display::text(submission, "member_bills", "bill_number").value_or(QStringLiteral("Payment")) + QStringLiteral(" — ") +
                          Display::memberName(submission),
                      subtitle.join(QStringLiteral(" • ")), reviewControl(submission)});
    }
    return adminList(lines);
}

// A submission awaiting review opens its review, where the proof is seen before the decision; a
// reviewed one shows how it ended.
QWidget* MembershipAdminScreen::reviewControl(const Json& submission) {
    if (!Display::awaitingReview(submission)) {
        auto* label = new PlainLabel(Display::label(Display::field(submission, "status")));
        Typography::setMuted(label);
        return label;
    }
    auto* review = new QPushButton(MaterialIcons::icon(u"fact_check", AppColors::brand()), QStringLiteral("Review"));
    StyleRoles::apply(review, StyleRole::Outlined);
    // The submission is copied into the handler. The array it comes from belongs to one provider
    // state, and the click may come after that state has been replaced.
    connect(review, &QPushButton::clicked, this, [this, submission] { _openReview(submission); });
    return review;
}

QWidget* MembershipAdminScreen::_gcash(const Json& row) {
    // Settings that were never saved arrive as something other than an object. That is a normal
    // case here: the card says so, and its button offers to configure rather than edit.
    const bool configured = row.is_object();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new PlainLabel(QStringLiteral("Payment destination"));
    heading->setFont(Typography::title());
    column->addWidget(heading);
    if (!configured) {
        column->addWidget(new PlainLabel(QStringLiteral("No GCash account configured.")));
    } else {
        auto* name = new PlainLabel(Display::text(row, "account_name").value_or(QString()));
        name->setFont(Typography::strong());
        column->addWidget(name);
        column->addWidget(new PlainLabel(Display::text(row, "account_number").value_or(QString())));
        const QString instructions = Display::text(row, "instructions").value_or(QString());
        // Instructions of nothing but spaces get no label, which would otherwise leave a blank gap
        // above the button.
        if (!instructions.trimmed().isEmpty()) {
            auto* note = new PlainLabel(instructions);
            note->setWordWrap(true);
            Typography::setTextColor(note, AppColors::muted());
            column->addWidget(note);
        }
    }
    auto* edit = new QPushButton(MaterialIcons::icon(u"edit", AppColors::onColor()),
                                 configured ? QStringLiteral("Edit settings") : QStringLiteral("Configure GCash"));
    connect(edit, &QPushButton::clicked, this, [this] { _editGcash(); });
    column->addSpacing(4);
    column->addWidget(edit, 0, Qt::AlignLeft);

    auto* card = new SectionCard(content, QMargins(20, 16, 20, 18));
    card->setFixedWidth(680);
    // The page body is this holder, not the card. The holder can stretch with the page while the
    // card keeps its fixed width of 680 in the top left corner.
    auto* holder = new QWidget;
    auto* place = new QVBoxLayout(holder);
    place->setContentsMargins(0, 0, 0, 0);
    place->addWidget(card, 0, Qt::AlignLeft | Qt::AlignTop);
    return holder;
}

// The common start of the three forms: same width, same "Save" button, with the screen as parent.
// It does not set m_form; ask() does.
FormScaffoldDialog* MembershipAdminScreen::newForm(const QString& title) {
    auto* form = new FormScaffoldDialog(title, QStringLiteral("Save"), this, m_container.read(uiClockProvider));
    form->setFixedWidth(430);
    return form;
}

// Runs a form to its end and reports whether it was saved. m_form is shared by the member, plan
// and GCash forms, so while one is open the others return at once. QCoro tasks start running when
// called, so m_form is set as soon as a caller calls ask(), before it awaits the result.
QCoro::Task<bool> MembershipAdminScreen::ask(FormScaffoldDialog* form) {
    m_form = form;
    QCoro::Task<bool> asking = deletedAfter(form, form->ask());
    const bool saved = co_await whileAlive(this, std::move(asking));
    // Touches the screen after a wait, so it relies on whileAlive not to continue here once the
    // screen is gone. Without this line no further form could be opened.
    m_form = nullptr;
    co_return saved;
}

QCoro::Task<> MembershipAdminScreen::_createMember() {
    if (m_form) {
        co_return;
    }
    state::ProviderContainer& container = m_container;
    FormScaffoldDialog* form = newForm(QStringLiteral("Add member"));
    TextField* name = FormFields::text(QStringLiteral("Full name"));
    TextField* email = FormFields::text(QStringLiteral("Email"));
    TextField* password = FormFields::text(QStringLiteral("Temporary password"), std::nullopt, true);
    name->setMaxLength(FieldLimits::personName);
    email->setMaxLength(FieldLimits::email);
    form->addField(name);
    form->addField(email);
    form->addField(password);
    // Runs on submission, so it reads the fields as they are then. It captures the form's widgets
    // and the container, not the screen, and returns the job's task without being a coroutine
    // itself.
    form->setSubmit([&container, form, name, email, password] {
        return startSessionJob<MemberCreate>(
                   container, ActionReporter(form),
                   MemberCreate::Member{.email = email->text(), .fullName = name->text(), .password = password->text()})
            ->result();
    });
    QCoro::Task<bool> asking = ask(form);
    co_await whileAlive(this, std::move(asking));
}

QCoro::Task<> MembershipAdminScreen::_createPlan() {
    if (m_form) {
        co_return;
    }
    state::ProviderContainer& container = m_container;
    FormScaffoldDialog* form = newForm(QStringLiteral("New subscription plan"));
    TextField* name = FormFields::text(QStringLiteral("Plan name"));
    // The check and the submission below both use typedPrice, so what is accepted here is exactly
    // what can be converted there.
    TextField* price = FormFields::checked(QStringLiteral("Monthly price"), [](const QString& text) -> std::optional<QString> {
        return MembershipDisplay::typedPrice(text) ? std::nullopt : std::optional(QStringLiteral("Enter a number."));
    });
    // Only a hint to input methods such as on-screen keyboards. Other text can still be typed or
    // pasted, so the check above stays necessary.
    price->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    TextField* description = FormFields::text(QStringLiteral("Description"));
    name->setMaxLength(FieldLimits::name);
    description->setMaxLength(FieldLimits::note);
    form->addField(name);
    form->addField(price);
    form->addField(description);
    // Dereferencing the price is valid only because its field's check must pass before the form
    // submits. If that check is loosened, an empty optional would be dereferenced here.
    form->setSubmit([&container, form, name, price, description] {
        return startSessionJob<MembershipPlanCreate>(container, ActionReporter(form),
                                                     MembershipPlanCreate::Plan{.name = name->text(),
                                                                                .description = description->text(),
                                                                                .price = *MembershipDisplay::typedPrice(price->text())})
            ->result();
    });
    QCoro::Task<bool> asking = ask(form);
    co_await whileAlive(this, std::move(asking));
}

// Takes the submission by value, so the coroutine keeps its own copy through the waits below, even
// if the list is redrawn meanwhile.
QCoro::Task<> MembershipAdminScreen::_openReview(Json submission) {
    if (m_reviewing) {
        co_return;
    }
    // Set before the dialog opens and cleared when it closes, so a click on another "Review"
    // button in between does nothing.
    m_reviewing = true;
    auto* dialog = new PaymentReviewDialog(m_container, submission, this);
    QCoro::Task<std::optional<PaymentReviewDialog::Decision>> asking = deletedAfter(dialog, dialog->ask());
    const std::optional<PaymentReviewDialog::Decision> decision = co_await whileAlive(this, std::move(asking));
    m_reviewing = false;
    // No decision means the dialog was closed without one; nothing is sent and the submission
    // stays as it was.
    if (!decision) {
        co_return;
    }
    const bool approve = *decision == PaymentReviewDialog::Decision::approve;
    std::optional<QString> reason;
    // Only a rejection asks for a reason; an approval goes on with an empty one.
    if (!approve) {
        // The member reads the reason with the rejected payment, to know what to send again.
        QCoro::Task<std::optional<QString>> asking =
            ReasonDialog::askFor(QStringLiteral("Reject payment"), QStringLiteral("Reason (the member sees it)"), this);
        reason = co_await whileAlive(this, std::move(asking));
        // Leaving the reason dialog without an answer drops the rejection as a whole, so no
        // payment is rejected without the member being told why.
        if (!reason) {
            co_return;
        }
    }
    QCoro::Task<> reviewing = _review(Display::text(submission, "id").value_or(QString()), approve, reason);
    co_await whileAlive(this, std::move(reviewing));
}

// Sends the decision and reports a failure itself. Its caller is started by a button click that
// ignores the returned task, so an error passed on from here would reach nobody who shows it.
QCoro::Task<> MembershipAdminScreen::_review(QString submissionId, bool approve, std::optional<QString> reason) {
    try {
        const auto job = startSessionJob<PaymentReview>(m_container, ActionReporter(this), std::move(submissionId), approve,
                                                        std::move(reason));
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

QCoro::Task<> MembershipAdminScreen::_editGcash() {
    if (m_form) {
        co_return;
    }
    state::ProviderContainer& container = m_container;
    // The form starts from the settings as last loaded. While they are loading, after a failure or
    // when none exist, the row is null and the fields start empty. It is read once, so a later
    // change does not overwrite what is being typed.
    const Json row = container.read(membershipPaymentSettingsProvider).valueOrNull().value_or(Json());
    FormScaffoldDialog* form = newForm(QStringLiteral("GCash settings"));
    TextField* name = FormFields::text(QStringLiteral("Account name"), QStringLiteral("Account name is required"));
    TextField* number = FormFields::text(QStringLiteral("GCash number"), QStringLiteral("GCash number is required"));
    auto* instructions = new TextArea(QStringLiteral("Payment instructions"), 3);
    name->setMaxLength(FieldLimits::personName);
    number->setMaxLength(FieldLimits::reference);
    instructions->setMaxLength(FieldLimits::instructions);
    name->setText(Display::text(row, "account_name").value_or(QString()));
    number->setText(Display::text(row, "account_number").value_or(QString()));
    instructions->setText(Display::text(row, "instructions").value_or(QString()));
    form->addField(name);
    form->addField(number);
    form->body()->addWidget(instructions);
    // All three texts are sent together, including those left as they were, so a save replaces the
    // settings as a whole and not one field at a time.
    form->setSubmit([&container, form, name, number, instructions] {
        return startSessionJob<PaymentSettingsSave>(container, ActionReporter(form),
                                                    PaymentSettingsSave::Settings{.accountName = name->text(),
                                                                                  .accountNumber = number->text(),
                                                                                  .instructions = instructions->text()})
            ->result();
    });
    QCoro::Task<bool> asking = ask(form);
    co_await whileAlive(this, std::move(asking));
}

}  // namespace zelmo
