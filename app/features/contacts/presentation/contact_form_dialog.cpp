/*
 * Builds the contact form, fills it and turns its fields into a save. show picks the phone or the
 * framed layout from the window's width and waits for the answer; the constructor fills the
 * fields, lays them out in a scroll area and registers the checks and submit. submit gathers the
 * fields into one form value and hands it to a session job. m_chosen holds the status throughout:
 * the dropdown reports into it through chooseStatus, which also shows or hides the red notice.
 */
#include "features/contacts/presentation/contact_form_dialog.h"

#include "core/utils/text/email_address.h"
#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/contacts/application/contact_save.h"
#include "features/contacts/presentation/contact_phone_field.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/person_name_tidying.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"

#include "base/person_name.h"
#include "state/provider_container.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Pixels of the parent's height kept back from the scrolling fields, in the phone layout and in
// the framed dialog, for what stands around them.
constexpr int kPhoneBarRoom = 110;
constexpr int kWideFrameRoom = 200;

TextField* field(const QString& label, const QString& hint = {}, TextField::Check check = {}) {
    return new TextField({.label = label, .hint = hint, .leadingIcon = QIcon(), .hidden = false, .check = std::move(check)});
}

// Puts `widgets` side by side, each taking its share of the row.
QWidget* row(std::initializer_list<std::pair<QWidget*, int>> widgets) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const auto& [widget, share] : widgets) {
        layout->addWidget(widget, share, Qt::AlignTop);
    }
    return line;
}

std::optional<QString> nameProblem(const QString& text) {
    return text.trimmed().isEmpty() ? std::optional(QStringLiteral("Full name is required")) : std::nullopt;
}

// E-mail is optional, so blank text passes. Spaces around an address are trimmed first and are no
// error.
std::optional<QString> emailProblem(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || looksLikeEmailAddress(trimmed) ? std::nullopt
                                                                  : std::optional(QStringLiteral("Enter a valid email address"));
}

QWidget* makeDncNotice() {
    auto* box = new TintedBox({.color = AppColors::danger(), .fillOpacity = 0.08, .outlineOpacity = 0.30, .radius = 8});
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    layout->addWidget(new IconView(MaterialIcons::icon(u"block"), AppColors::danger(), 18), 0, Qt::AlignTop);
    auto* text = new PlainLabel(QStringLiteral("Saving as Do Not Call adds every number on this record to the global DNC "
                                               "list. Calls and messages are then refused by the server, not just hidden in the UI."));
    // Unwrapped, the two sentences would make one line far wider than the dialog's 560 pixels.
    text->setWordWrap(true);
    Typography::setTextColor(text, AppColors::danger());
    layout->addWidget(text, 1);
    return box;
}

}  // namespace

QCoro::Task<bool> ContactFormDialog::show(QWidget* context, state::ProviderContainer& container,
                                          std::optional<Contact> existing, std::optional<QString> initialPhone) {
    QWidget* window = context ? context->window() : nullptr;
    const bool phone = window && Breakpoints::isPhone(window->width());
    // A QPointer, since a window that owns the dialog may delete it while the answer is awaited.
    // `context` is not used from here on, so it may go while the form is open.
    QPointer<ContactFormDialog> dialog = new ContactFormDialog(container, std::move(existing), initialPhone, phone, window);
    if (phone) {
        dialog->useFullScreen(window);
    }
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool saved = co_await std::move(asking);
    co_return saved;
}

// The base class is built before the members, so the titles still read `existing` before it is
// moved into m_existing. The fields are made without a parent and get one in buildFields.
ContactFormDialog::ContactFormDialog(state::ProviderContainer& container, std::optional<Contact> existing,
                                     const std::optional<QString>& initialPhone, bool phoneLayout, QWidget* parent)
    : FormScaffoldDialog(existing ? QStringLiteral("Edit contact")
                         : phoneLayout ? QStringLiteral("New contact")
                                       : QStringLiteral("Add contact"),
                         existing ? QStringLiteral("Save changes") : QStringLiteral("Create contact"), parent,
                         container.read(uiClockProvider)),
      m_container(container),
      m_existing(std::move(existing)),
      m_fullName(field(QStringLiteral("Full name *"), {}, nameProblem)),
      m_company(field(QStringLiteral("Company"))),
      m_primary(new ContactPhoneField(QStringLiteral("Primary phone"), true)),
      m_mobile(new ContactPhoneField(QStringLiteral("Mobile"), false)),
      m_alternate(new ContactPhoneField(QStringLiteral("Alternate"), false)),
      m_email(field(QStringLiteral("Email"), {}, emailProblem)),
      m_city(field(QStringLiteral("City"))),
      m_state(field(QStringLiteral("State"))),
      m_zip(field(QStringLiteral("Zip"))),
      m_status(new AppDropdown),
      m_source(field(QStringLiteral("Source"), QStringLiteral("Website"))),
      m_tags(field(QStringLiteral("Tags"))),
      m_dncNotice(makeDncNotice()) {
    if (!phoneLayout) {
        // Equal minimum and maximum pin the width; in the phone layout it is left free.
        setMinimumWidth(kWidth);
        setMaximumWidth(kWidth);
    }
    if (const Contact* contact = m_existing ? &*m_existing : nullptr) {
        m_fullName->setText(contact->fullName);
        m_company->setText(contact->company.value_or(QString()));
        m_primary->setText(contact->phonePrimary.value_or(QString()));
        m_mobile->setText(contact->phoneMobile.value_or(QString()));
        m_alternate->setText(contact->phoneAlt.value_or(QString()));
        m_email->setText(contact->email.value_or(QString()));
        m_city->setText(contact->city.value_or(QString()));
        m_state->setText(contact->state.value_or(QString()));
        m_zip->setText(contact->zip.value_or(QString()));
        m_source->setText(contact->source.value_or(QString()));
        m_tags->setText(contact->tags.join(QStringLiteral(", ")));
        m_chosen = contact->status;
    }
    // Comes after the stored numbers are filled in, since the field chosen depends on which are
    // still empty. A blank number is ignored.
    if (initialPhone && !initialPhone->trimmed().isEmpty()) {
        placeInitialPhone(initialPhone->trimmed());
    }
    // Each item carries the status's index, which the valueChanged handler below uses as a
    // position in ContactStatus::all(), so index() and the order of all() must agree.
    for (const ContactStatus status : ContactStatus::all()) {
        m_status->addItem(status.label(), status.index());
    }
    m_status->setCurrentValue(m_chosen.index());
    m_email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_fullName->setMaxLength(FieldLimits::personName);
    m_company->setMaxLength(FieldLimits::companyName);
    m_email->setMaxLength(FieldLimits::email);
    m_city->setMaxLength(FieldLimits::addressLine);
    m_state->setMaxLength(FieldLimits::addressLine);
    m_zip->setMaxLength(FieldLimits::postalCode);
    m_source->setMaxLength(FieldLimits::shortLabel);
    m_tags->setMaxLength(FieldLimits::tags);
    m_tags->setHelper(QStringLiteral("Comma separated"), AppColors::muted());
    PersonNameTidying::attach(m_fullName);
    // Connected after the first setCurrentValue, so setting the initial value does not call
    // chooseStatus while the notice still has no parent. An invalid value falls back to
    // newContact.
    connect(m_status, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        chooseStatus(value.isValid() ? ContactStatus::all()[std::size_t(value.toInt())] : ContactStatus::newContact);
    });

    auto* scroll = new QScrollArea(this);
    // The fields follow the width of the viewport, since there is no horizontal bar to reach
    // anything that sticks out.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildFields());
    // With a parent 800 high the framed dialog has room for 600: fields asking for 700 get a
    // minimum of 600 and scroll, fields asking for 500 get 504. In the phone layout a height of
    // 640 leaves 530. A framed parent only 300 high would leave 100, which is raised to 160.
    const int room = parent ? parent->height() - (phoneLayout ? kPhoneBarRoom : kWideFrameRoom) : 560;
    scroll->setMinimumHeight(qMax(160, qMin(room, scroll->widget()->sizeHint().height() + 4)));
    body()->addWidget(scroll, 1);
    // The casts bring the phone fields to TextField, so the list has one element type. Each check
    // keeps its own copy of the pointer.
    for (TextField* checked : {static_cast<TextField*>(m_fullName), static_cast<TextField*>(m_primary),
                               static_cast<TextField*>(m_mobile), static_cast<TextField*>(m_alternate), m_email}) {
        addCheck([checked] { return checked->validate(); });
    }
    // Runs once the notice sits in the layout: setVisible(true) on a widget without a parent would
    // open it as a window of its own.
    chooseStatus(m_chosen);
    setSubmit([this] { return submit(); });
}

// Adding the widgets to layouts gives them their parents. The numbers are shares of a row's width:
// name and company split it 3 to 2, city, state and zip 3 to 1 to 1.
QWidget* ContactFormDialog::buildFields() {
    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(12);
    column->addWidget(row({{m_fullName, 3}, {m_company, 2}}));
    column->addWidget(m_primary);
    column->addWidget(m_mobile);
    column->addWidget(m_alternate);
    column->addWidget(m_email);
    column->addWidget(row({{m_city, 3}, {m_state, 1}, {m_zip, 1}}));
    // Captioned like the text fields beside it.
    auto* status = new QWidget;
    auto* statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(5);
    auto* caption = new PlainLabel(QStringLiteral("Status"));
    caption->setFont(Typography::strong());
    caption->setBuddy(m_status->combo());
    statusColumn->addWidget(caption);
    statusColumn->addWidget(m_status);
    column->addWidget(row({{status, 1}, {m_source, 1}}));
    column->addWidget(m_tags);
    column->addWidget(m_dncNotice);
    column->addStretch(1);
    return fields;
}

// Expects trimmed text that is not blank. For a new contact the primary field is still empty here,
// so the number goes there; for a contact with only a primary number it goes into mobile.
void ContactFormDialog::placeInitialPhone(const QString& phone) {
    if (m_primary->text().isEmpty()) {
        m_primary->setText(phone);
    } else if (!m_mobile->text().isEmpty()) {
        m_alternate->setText(phone);
    } else {
        m_mobile->setText(phone);
    }
}

void ContactFormDialog::chooseStatus(ContactStatus status) {
    m_chosen = status;
    m_dncNotice->setVisible(status == ContactStatus::dnc);
}

// For example, " vip, ,west,vip" gives vip, west, vip. The constructor joins stored tags with a
// comma and a space, and the trim removes that space again.
QStringList ContactFormDialog::splitTags(const QString& text) {
    QStringList tags;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        if (const QString tag = piece.trimmed(); !tag.isEmpty()) {
            tags.append(tag);
        }
    }
    return tags;
}

QCoro::Task<> ContactFormDialog::submit() {
    ContactRepository::Form form;
    // A new contact has no id. The assigned user has no field in this form, so it is carried over
    // from the existing contact; otherwise an edit would submit none.
    form.id = m_existing ? std::optional(m_existing->id) : std::nullopt;
    form.assignedUserId = m_existing ? m_existing->assignedUserId : std::nullopt;
    form.fullName = PersonName::tidy(m_fullName->text());
    form.company = m_company->text();
    form.phonePrimary = m_primary->text();
    form.phoneMobile = m_mobile->text();
    form.phoneAlt = m_alternate->text();
    form.email = m_email->text();
    form.city = m_city->text();
    form.state = m_state->text();
    form.zip = m_zip->text();
    form.source = m_source->text();
    form.status = m_chosen;
    form.tags = splitTags(m_tags->text());
    // The lists load again once the contact is stored, whether or not whoever opened the form is still there.
    const auto job = startSessionJob<ContactSave>(m_container, ActionReporter(this), std::move(form));
    std::exception_ptr failure;
    try {
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // The dialog is gone, so the code below, which may touch m_primary, must not run.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The number another contact holds: said under the field it was typed in, as well as above.
        if (const AppFailure refused = AppFailure::from(failure); refused.code() == QLatin1String("23505")) {
            m_primary->setHelper(refused.message(), AppColors::danger());
        }
        // Rethrown so that the submit task ends as a failure and not as a finished save.
        std::rethrow_exception(failure);
    }
}

}  // namespace zelmo
