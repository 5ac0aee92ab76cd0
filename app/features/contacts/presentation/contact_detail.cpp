/*
 * Builds the panel that shows one contact, with its numbers, do-not-call switch and timeline, and
 * runs the actions started from it. The constructor keeps its own copy of the contact, builds the
 * body once from that copy and wraps it in a scrolling card with the edit and close buttons.
 * Editing and adding a note are coroutines that wait for a dialog. Since the panel may be
 * destroyed meanwhile, they make each wait through whileAlive, bound to this widget.
 */
#include "features/contacts/presentation/contact_detail.h"

#include "core/theme/style_role.h"
#include "core/utils/phone/phone.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/application/contact_note_add.h"
#include "features/contacts/application/contacts_providers.h"
#include "features/contacts/application/contact_detail_providers.h"
#include "features/contacts/presentation/contact_dnc_toggle.h"
#include "features/contacts/presentation/contact_form_dialog.h"
#include "features/contacts/presentation/contact_note_dialog.h"
#include "features/contacts/presentation/contact_timeline.h"
#include "features/softphone/presentation/phone_controls/phone_number_chip.h"
#include "features/softphone/presentation/phone_controls/quick_call_button.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// The button shows only an icon, so the tip also serves as its accessible name; without it a
// screen reader would have no words for the button.
QToolButton* headerButton(QStringView glyph, const QString& tip) {
    auto* button = new QToolButton;
    button->setIcon(MaterialIcons::icon(glyph, AppColors::muted()));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

PlainLabel* sectionLabel(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setFont(Typography::overline());
    Typography::setMuted(label);
    return label;
}

// Adding the icon and the label to the row makes the line their parent, so deleting the line
// deletes both. The stretch of 1 gives the text all the width the icon leaves.
QWidget* iconLine(const QIcon& icon, const QString& text) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new IconView(icon, AppColors::muted(), 16));
    row->addWidget(new PlainLabel(text), 1);
    return line;
}

}  // namespace

ContactDetail::ContactDetail(state::ProviderContainer& container, routing::Router& router, Contact contact,
                             QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_contact(std::move(contact)),
      m_edit(headerButton(u"edit", QStringLiteral("Edit"))),
      m_close(headerButton(u"close", QStringLiteral("Close"))) {
    auto* scroll = new QScrollArea;
    // The body follows the viewport's width instead of keeping its own, so the panel scrolls only
    // up and down.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // buildBody reads m_container and m_contact and sets m_dnc, m_note and m_timeline, so those
    // three must not be used before this call. The scroll area takes ownership of the returned
    // widget.
    scroll->setWidget(buildBody(router));
    auto* card = new SectionCard(scroll, QMargins(0, 0, 0, 0), m_contact.displayName(), {m_edit, m_close}, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    // edit() returns a task that is dropped here. A QCoro task starts at once and runs on without
    // its handle, so the click handler returns while the dialog is still open.
    connect(m_edit, &QToolButton::clicked, this, [this] { edit(); });
    connect(m_close, &QToolButton::clicked, this, &ContactDetail::close);
}

QWidget* ContactDetail::buildBody(routing::Router& router) {
    const Contact& contact = m_contact;
    // Either sign is enough: a contact whose status is "active" but whose isDnc flag is set still
    // counts as do-not-call. The chips and the call buttons below all get this combined value.
    const bool dnc = contact.isDnc || contact.status == ContactStatus::dnc;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    if (contact.company && !contact.company->isEmpty()) {
        column->addWidget(iconLine(MaterialIcons::icon(u"business"), *contact.company));
    }
    auto* pills = new QWidget;
    auto* pillRow = new WrapLayout(6, pills);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->addWidget(new AppPill(contact.status.label(), contact.status.color()));
    if (contact.smsOptedOut) {
        pillRow->addWidget(new AppPill(QStringLiteral("SMS opted out"), AppColors::warning(),
                                       MaterialIcons::icon(u"unsubscribe")));
    }
    for (const QString& tag : contact.tags) {
        pillRow->addWidget(new AppPill(tag, AppColors::info(), {}, true));
    }
    column->addWidget(pills);

    column->addSpacing(6);
    column->addWidget(sectionLabel(QStringLiteral("PHONE")));
    const auto phones = contact.phones();
    // The phone lines have a layout of their own so that they sit without gaps, while the column
    // keeps its spacing of 10 between sections.
    auto* phoneLines = new QVBoxLayout;
    phoneLines->setSpacing(0);
    column->addLayout(phoneLines);
    for (const auto& phone : phones) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        PhoneNumberChip::Options options;
        options.label = phone.label;
        options.isDnc = dnc;
        options.smsOptedOut = contact.smsOptedOut;
        row->addWidget(new PhoneNumberChip(m_container, router, phone.number, options), 1);
        // A number that is no valid number is shown as written, with nothing to call it by.
        if (Phone::isDialable(phone.number)) {
            // The combined do-not-call value is handed to the button, which is added for such a
            // contact too; only an undialable number goes without one.
            row->addWidget(new QuickCallButton(m_container, router, phone.number, dnc,
                                               QStringLiteral("Call ") + contact.displayName()));
        }
        phoneLines->addWidget(line);
    }
    // phones() leaves out blank numbers, so a contact whose stored numbers are only spaces gets
    // this notice as well.
    if (phones.empty()) {
        auto* none = new PlainLabel(QStringLiteral("No number on record — this contact cannot be called."));
        none->setWordWrap(true);
        Typography::setTextColor(none, AppColors::warning());
        column->addWidget(none);
    }
    if (contact.email && !contact.email->isEmpty()) {
        column->addSpacing(6);
        column->addWidget(sectionLabel(QStringLiteral("EMAIL")));
        auto* email = new PlainLabel(*contact.email);
        // Plain labels cannot be selected by default; this lets the user mark and copy the
        // address.
        email->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(email);
    }
    if (const QString address = contact.addressLine(); !address.isEmpty()) {
        column->addSpacing(6);
        column->addWidget(sectionLabel(QStringLiteral("LOCATION")));
        column->addWidget(new PlainLabel(address));
        // The time zone belongs to the location section, so a contact without city, state and zip
        // shows none even when one is stored.
        if (contact.timezone) {
            auto* zone = new PlainLabel(*contact.timezone);
            zone->setFont(Typography::caption());
            Typography::setMuted(zone);
            column->addWidget(zone);
        }
    }
    column->addSpacing(6);
    m_dnc = new ContactDncToggle(m_container, contact);
    column->addWidget(m_dnc);

    auto* divider = new QFrame;
    StyleRoles::apply(divider, StyleRole::Divider);
    column->addWidget(divider);
    auto* timelineHead = new QHBoxLayout;
    timelineHead->addWidget(sectionLabel(QStringLiteral("TIMELINE")), 1);
    auto* note = new QPushButton(MaterialIcons::icon(u"add", AppColors::brand()), QStringLiteral("Note"));
    note->setFlat(true);
    connect(note, &QPushButton::clicked, this, [this] { addNote(); });
    m_note = note;
    timelineHead->addWidget(note);
    column->addLayout(timelineHead);
    m_timeline = new ContactTimeline(m_container, contact.id);
    column->addWidget(m_timeline);
    // Takes up the spare height, so a short contact stays at the top instead of spreading over the
    // panel.
    column->addStretch(1);
    return body;
}

void ContactDetail::close() {
    // The selection is cleared before the signal goes out, so a directly connected slot already
    // finds no contact selected.
    m_container.notifier(selectedContactProvider).set(std::nullopt);
    emit closed();
}

QCoro::Task<> ContactDetail::edit() {
    state::ProviderContainer& container = m_container;
    // The form's answer is not used: saved or cancelled, this method leaves m_contact and the
    // widgets built from it as they are.
    QCoro::Task<bool> form = ContactFormDialog::show(this, container, m_contact);
    co_await whileAlive(this, std::move(form));
}

QCoro::Task<> ContactDetail::addNote() {
    // Copied into the coroutine before the first wait, so the note goes to the contact the dialog
    // was opened for.
    const QString id = m_contact.id;
    QCoro::Task<std::optional<QString>> ask = ContactNoteDialog::askForNote(m_contact.displayName(), window());
    const std::optional<QString> text = co_await whileAlive(this, std::move(ask));
    // No answer and a blank one both end here without a message, so a text of only spaces never
    // starts a job.
    if (!text || text->trimmed().isEmpty()) {
        co_return;
    }
    try {
        // The job is held in a local across the wait, since its result is awaited through it. A
        // failure is thrown out of that wait, so the success toast appears only once the note has
        // been added.
        const auto job = startSessionJob<ContactNoteAdd>(m_container, ActionReporter(this), id, *text);
        co_await whileAlive(this, job->result());
        AppToast::success(this, QStringLiteral("Note added."));
    } catch (const OwnerGone&) {
        // Must come before the general handler: OwnerGone means this widget no longer exists, and
        // the handler below would use it as the toast's owner.
        throw;
    } catch (...) {
        // Read inside the handler, where the exception is still current, so the toast receives the
        // original error.
        AppToast::error(this, std::current_exception());
    }
}

}  // namespace zelmo
