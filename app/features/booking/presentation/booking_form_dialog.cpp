/*
 * Builds the booking form, fills it and hands its values to a save job. A stored booking, or else
 * a prefill, gives the first values; after that a pasted block or a picked contact writes into the
 * same fields, each by its own rule on what it may replace. Provider subscriptions bring the
 * categories, contacts and lead batches at their own pace, so values are set without waiting for
 * the lists. On saving, the field checks run first, then passesRequiredChoices, which reads the
 * errors they left, and _submit collects the fields into a BookingSave form.
 */
#include "features/booking/presentation/booking_form_dialog.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "core/utils/text/field_limits.h"
#include "features/booking/application/booking_providers.h"
#include "features/booking/application/booking_save.h"
#include "features/booking/domain/booking_paste_parser.h"
#include "features/booking/presentation/booking_form_captioned.h"
#include "features/booking/presentation/booking_form_category_field.h"
#include "features/booking/presentation/booking_form_checks.h"
#include "features/booking/presentation/booking_form_choice_field.h"
#include "features/booking/presentation/booking_form_choices.h"
#include "features/booking/presentation/booking_form_entry.h"
#include "features/booking/presentation/booking_form_name_field.h"
#include "features/booking/presentation/booking_form_paste_box.h"
#include "features/booking/presentation/booking_form_row.h"
#include "features/booking/presentation/booking_form_schedule.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/leads/application/lead_batches_provider.h"
#include "features/leads/application/lead_repository_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/text_field.h"

#include "state/provider_container.h"

#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStringListModel>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr double kNarrowShare = 0.92;
constexpr int kRemarksLines = 3;
// Room the window keeps around the form's scrolling part: the title, the buttons and the margins.
constexpr int kFrameRoom = 200;

TextField* field(const QString& label, const QString& hint = {}, TextField::Check check = {}) {
    return new TextField({.label = label, .hint = hint, .leadingIcon = QIcon(), .hidden = false, .check = std::move(check)});
}

// The text is kept in capitals as it is typed; the caret stays where it was.
void typeInCapitals(TextField* field) {
    QLineEdit* input = field->input();
    // textEdited fires for typing but not for setText, so the setText below does not call this
    // handler again. For the same reason text put in by code, such as a stored or pasted value, is
    // left in the case it came in.
    QObject::connect(input, &QLineEdit::textEdited, input, [input](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the caret to the end, so its place is read before and put back after;
            // otherwise an edit in the middle of the text would throw the caret to the end at each
            // lower-case letter.
            const int caret = input->cursorPosition();
            input->setText(upper);
            input->setCursorPosition(caret);
        }
    });
}

// The stored time of day as hour and minute: "14:30:00" gives 14:30; a part that does not read as a
// number gives 9 for the hour and 0 for the minute (a time out of range gives 9:00); a text without
// two parts gives none.
std::optional<QTime> storedTime(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2) {
        return std::nullopt;
    }
    bool hourRead = false;
    bool minuteRead = false;
    const int hour = parts[0].trimmed().toInt(&hourRead);
    const int minute = parts[1].trimmed().toInt(&minuteRead);
    // "x:15" gives 9:15, since only the hour falls back; "25:10" reads as numbers but is no time
    // of day, so the whole of it becomes 9:00.
    const QTime time(hourRead ? hour : 9, minuteRead ? minute : 0);
    return time.isValid() ? time : QTime(9, 0);
}

// Replaces what the field holds, unlike fillIfEmpty; a value that is absent or empty leaves the
// field as it is.
void setIfGiven(TextField* field, const std::optional<QString>& value) {
    if (value && !value->isEmpty()) {
        field->setText(*value);
    }
}

// A contact's value for an empty field: trimmed, and only when it is not blank.
void fillIfEmpty(TextField* field, const std::optional<QString>& value) {
    const QString given = value.value_or(QString()).trimmed();
    if (field->text().trimmed().isEmpty() && !given.isEmpty()) {
        field->setText(given);
    }
}

}  // namespace

QCoro::Task<bool> BookingFormDialog::show(QWidget* context, state::ProviderContainer& container,
                                          std::optional<Booking> booking, std::optional<QString> categoryId,
                                          std::optional<BookingPrefill> prefill) {
    // Without a context the dialog has no parent, and the constructor then lays it out at its full
    // width.
    QWidget* window = context ? context->window() : nullptr;
    QPointer<BookingFormDialog> dialog =
        new BookingFormDialog(container, std::move(booking), std::move(categoryId), std::move(prefill), window);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    co_return co_await std::move(asking);
}

// The title and button label read `booking` before it is moved into m_booking, because the base
// class is initialised first. Members follow in the order the header declares them: m_clock has to
// stay declared ahead of m_schedule, which is handed that reference.
BookingFormDialog::BookingFormDialog(state::ProviderContainer& container, std::optional<Booking> booking,
                                     std::optional<QString> categoryId, std::optional<BookingPrefill> prefill,
                                     QWidget* parent)
    : FormScaffoldDialog(booking ? QStringLiteral("Edit booking ") + booking->reference : QStringLiteral("New Booking"),
                         booking ? QStringLiteral("Save changes") : QStringLiteral("Submit booking"), parent,
                         container.read(uiClockProvider)),
      m_container(container),
      m_clock(*container.read(uiClockProvider)),
      m_booking(std::move(booking)),
      m_prefill(std::move(prefill)),
      m_category(new BookingFormCategoryField),
      m_name(new BookingFormNameField),
      m_age(field(QStringLiteral("Age"), {}, BookingFormChecks::age)),
      m_ltType(field(QStringLiteral("LT type"), QStringLiteral("LT"))),
      m_country(field(QStringLiteral("Country"))),
      m_civilStatus(new BookingFormChoiceField(QStringLiteral("--"))),
      m_number(field(QStringLiteral("Number *"), {}, BookingFormChecks::number)),
      m_numberNote(field(QStringLiteral("Number note"), QStringLiteral("safe cl"))),
      m_email(field(QStringLiteral("Email *"), {}, BookingFormChecks::email)),
      m_schedule(new BookingFormSchedule(m_clock)),
      m_leadsSource(new BookingFormChoiceField(QStringLiteral("None"))),
      m_dialer(field(QStringLiteral("Dialer"), QStringLiteral("MC"))),
      m_remarks(new QPlainTextEdit) {
    if (m_booking) {
        // Taken once here and kept, so _submit goes by the state the booking had when the form
        // opened.
        m_resubmits = m_booking->bookingStatus == BookingStatus::returned || m_booking->editRequested;
        const BookingStatus stage = m_booking->bookingStatus;
        addHeadingBadge(new AppPill(stage.label(), stage.color(), MaterialIcons::icon(stage.icon(), stage.color()), true));
        // Depends on the note alone, not on the stage; without one m_returnNote stays null and
        // buildFields leaves it out.
        if (const std::optional<QString>& note = m_booking->returnNote) {
            m_returnNote = new InfoNote(QStringLiteral("Returned by an admin: ") + *note,
                                        MaterialIcons::icon(u"undo"), AppColors::warning());
        }
    } else {
        // Only a new booking gets the paste box. On an edit m_paste stays null, so a pasted block
        // can't overwrite a stored booking, and code that uses m_paste outside _applyPaste has to
        // test it.
        m_paste = new BookingFormPasteBox;
        connect(m_paste, &BookingFormPasteBox::fillRequested, this, [this](const QString& text) { _applyPaste(text); });
    }

    m_civilStatus->setChoices(BookingFormChoices::civilStatuses());
    m_age->input()->setMaxLength(3);
    // The pattern allows up to three digits and also nothing, so the field can be cleared. It does
    // not limit the range: 250 can be typed and is turned away by BookingFormChecks::age.
    m_age->input()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), m_age));
    m_age->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_number->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    typeInCapitals(m_ltType);
    typeInCapitals(m_dialer);
    // Starts with the fixed countries only; listenToSources later swaps the list inside this same
    // model, so the completer has to be in place before that call. The completer merely suggests,
    // and other text can still be typed.
    auto* countries = new QCompleter(new QStringListModel(BookingFormChoices::countries({}), this), m_country);
    countries->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in the name: "u" offers AU, UK and US.
    countries->setFilterMode(Qt::MatchContains);
    m_country->input()->setCompleter(countries);
    const QFontMetrics lines(m_remarks->font());
    // Three lines of text plus 20 pixels for the frame and margins: a line spacing of 16 gives 68.
    m_remarks->setFixedHeight(lines.lineSpacing() * kRemarksLines + 20);
    // Tab moves on to the next field instead of putting a tab character into the remarks.
    m_remarks->setTabChangesFocus(true);
    m_name->setMaxLength(FieldLimits::personName);
    m_ltType->setMaxLength(FieldLimits::shortLabel);
    m_country->setMaxLength(FieldLimits::addressLine);
    m_number->setMaxLength(FieldLimits::phoneNumber);
    m_numberNote->setMaxLength(FieldLimits::shortNote);
    m_email->setMaxLength(FieldLimits::email);
    m_dialer->setMaxLength(FieldLimits::shortLabel);
    PlainTextLimit::apply(m_remarks, FieldLimits::note);

    // textChanged, unlike textEdited, also fires for setText, so the helper follows stored, pasted
    // and contact numbers too. It is connected before fillInitialValues, so a form opened with a
    // dialable number shows its saved form at once. A number that does not convert clears the
    // helper.
    connect(m_number->input(), &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::optional<QString> e164 = Phone::toE164(text);
        m_number->setHelper(e164 ? QStringLiteral("Will be saved as ") + *e164 : QString(), AppColors::muted());
        // A standing "Not a dialable number" goes as soon as the text is one.
        if (e164 && m_number->error()) {
            m_number->validate();
        }
    });
    connect(m_name, &BookingFormNameField::contactPicked, this, [this](const Contact& contact) { _applyContact(contact); });

    // Runs before listenToSources: a leads source set here is kept by BookingFormChoiceField and
    // survives each later setChoices, even when the batches do not contain it.
    fillInitialValues(categoryId);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildFields());
    m_scroll = scroll;
    body()->addWidget(scroll, 1);

    // passesRequiredChoices walks the same three fields to report their errors. A field added to
    // only this list would show its message but be neither scrolled to nor named in a toast.
    for (TextField* checked : {m_age, m_number, m_email}) {
        addCheck([checked] { return checked->validate(); });
    }
    // Last, so it sees the messages the checks above have just set.
    addCheck([this] { return passesRequiredChoices(); });
    setSubmit([this] { return _submit(); });

    listenToSources();
    // Sizing comes last because fitWindowWidth uses m_scroll and m_rows, which exist only after
    // buildFields. The filter on the parent's window lets the form follow later resizes; Qt drops
    // it when this dialog is destroyed.
    if (parent) {
        parent->window()->installEventFilter(this);
        fitWindowWidth(parent->window()->width());
    } else {
        // kStackBelow itself is not below the limit, so a dialog without a parent gets the wide,
        // unstacked layout.
        fitWindowWidth(kStackBelow);
    }
}

// A stored booking wins outright: its branch returns early, so neither the prefill nor
// `categoryId` is looked at. For a new booking the prefill's category goes before `categoryId`,
// which serves only when the prefill has none.
void BookingFormDialog::fillInitialValues(const std::optional<QString>& categoryId) {
    const BookingPrefill prefill = m_prefill.value_or(BookingPrefill{});
    const auto pick = [](const std::optional<QString>& own, const std::optional<QString>& fallback) {
        return own ? own : fallback;
    };
    if (const Booking* booking = m_booking ? &*m_booking : nullptr) {
        m_name->setText(booking->name);
        m_age->setText(booking->age ? QString::number(*booking->age) : QString());
        m_ltType->setText(booking->ltType.value_or(QString()));
        m_country->setText(booking->country.value_or(QString()));
        m_numberNote->setText(booking->numberNote.value_or(QString()));
        m_dialer->setText(booking->dialer.value_or(QString()));
        m_remarks->setPlainText(booking->remarks.value_or(QString()));
        m_number->setText(booking->number);
        m_email->setText(booking->email);
        m_leadsSource->setValue(booking->leadsSource);
        m_category->choose(booking->categoryId);
        m_civilStatus->setValue(booking->civilStatus);
        m_schedule->setTimezone(booking->timezone);
        m_schedule->setDate(booking->scheduleDate.date());
        // A stored time without two parts gives none, which leaves the schedule without a time;
        // passesRequiredChoices then asks for one before the booking can be saved.
        m_schedule->setTime(storedTime(booking->scheduleTime));
        return;
    }
    m_name->setText(prefill.name.value_or(QString()));
    m_number->setText(prefill.number.value_or(QString()));
    m_email->setText(prefill.email.value_or(QString()));
    const QString source = prefill.leadsSource.value_or(QString());
    // A blank source becomes none, so the drop-down shows its "None" entry rather than adding an
    // empty-looking one. Only the test is trimmed; a source with text is kept exactly as given.
    m_leadsSource->setValue(source.trimmed().isEmpty() ? std::nullopt : std::optional(source));
    m_category->choose(pick(prefill.categoryId, categoryId));
}

QWidget* BookingFormDialog::buildFields() {
    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(12);
    // Each line made here is also recorded in m_rows, which is how fitWindowWidth reaches it. A
    // row added to the column without this helper would stay side by side in a narrow window.
    const auto line = [this](std::initializer_list<QWidget*> widgets) {
        auto* row = new BookingFormRow(widgets);
        m_rows.append(row);
        return row;
    };
    if (m_paste) {
        column->addWidget(m_paste);
    }
    if (m_returnNote) {
        column->addWidget(m_returnNote);
    }
    column->addWidget(m_category);
    column->addWidget(line({m_name, m_age}));
    column->addWidget(line({m_ltType, m_country, new BookingFormCaptioned(QStringLiteral("Civil status"), m_civilStatus)}));
    column->addWidget(line({m_number, m_numberNote}));
    column->addWidget(m_email);
    // The schedule is a row in its own right, so it joins m_rows directly in order to stack with
    // the others.
    m_rows.append(m_schedule);
    column->addWidget(m_schedule);
    column->addWidget(line({new BookingFormCaptioned(QStringLiteral("Leads source"), m_leadsSource), m_dialer}));
    column->addWidget(new BookingFormCaptioned(QStringLiteral("Remarks"), m_remarks));
    column->addStretch(1);
    return fields;
}

void BookingFormDialog::listenToSources() {
    // The subscriptions are held as members because their callbacks write into this dialog's
    // fields: they should last as long as the dialog and no longer.
    m_categories = m_container.listen(
        bookingCategoriesProvider,
        [this](const state::AsyncValue<std::vector<BookingCategory>>& categories) { m_category->setCategories(categories); },
        true);
    m_contacts = m_container.listen(
        contactPickerProvider,
        [this](const state::AsyncValue<std::vector<Contact>>& contacts) {
            // Nothing is offered while the contacts load or when they could not be loaded.
            std::vector<Contact> list = contacts.valueOrNull().value_or(std::vector<Contact>{});
            // The cast is unchecked and relies on the constructor having given the completer a
            // QStringListModel; another kind of model there has to change this line too.
            auto* countries = static_cast<QStringListModel*>(m_country->input()->completer()->model());
            // The countries are read from `list` before the next call moves it away; in the other
            // order only the fixed ones would be left.
            countries->setStringList(BookingFormChoices::countries(list));
            m_name->setContacts(std::move(list));
        },
        true);
    m_batches = m_container.listen(
        leadBatchesProvider,
        [this](const state::AsyncValue<std::vector<LeadBatch>>& batches) {
            // While the batches load, or when they could not be loaded, the choices are empty and
            // the drop-down holds just "None" and the kept value, if there is one.
            m_leadsSource->setChoices(
                BookingFormChoices::leadsSources(batches.valueOrNull().value_or(std::vector<LeadBatch>{})));
        },
        true);
}

void BookingFormDialog::fitWindowWidth(int windowWidth) {
    const bool narrow = windowWidth < kStackBelow;
    // The rows are stacked or spread first, because the height worked out below depends on the
    // size the fields ask for in that arrangement.
    for (BookingFormRow* row : std::as_const(m_rows)) {
        row->setStacked(narrow);
    }
    // A window of 780 gives the full 720; one of 779 gives 716.68, cut to 716. Setting the minimum
    // and maximum to the same value fixes the width.
    const int width = narrow ? int(windowWidth * kNarrowShare) : kWidth;
    setMinimumWidth(width);
    setMaximumWidth(width);
    if (QWidget* parent = parentWidget()) {
        const int room = parent->window()->height() - kFrameRoom;
        // The scrolling part gets the height of its content plus 4, but no more than the window
        // has room for and never less than 160. Content of 1000 in a window 900 high gives 700; in
        // a window 300 high the room is 100, so 160 is used.
        m_scroll->setMinimumHeight(qMax(160, qMin(room, m_scroll->widget()->sizeHint().height() + 4)));
    }
}

bool BookingFormDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && parentWidget() && watched == parentWidget()->window()) {
        fitWindowWidth(parentWidget()->window()->width());
    }
    // The resize is only observed: it goes on to the base class, whose answer decides whether the
    // event is consumed.
    return FormScaffoldDialog::eventFilter(watched, event);
}

// What the parser found replaces what the fields hold, also text typed by hand; what it did not
// find leaves them alone. The number is checked after it is set, so the check sees the pasted text
// and not the earlier one.
void BookingFormDialog::_applyPaste(const QString& text) {
    const ParsedBooking parsed = BookingPasteParser::parse(text, m_clock);
    setIfGiven(m_name, parsed.name);
    setIfGiven(m_age, parsed.age ? std::optional(QString::number(*parsed.age)) : std::nullopt);
    setIfGiven(m_ltType, parsed.ltType);
    setIfGiven(m_country, parsed.country);
    setIfGiven(m_number, parsed.number);
    if (parsed.number) {
        // Pasted text that holds no valid number says so at once, not only when submitted.
        m_number->validate();
    }
    setIfGiven(m_numberNote, parsed.numberNote);
    setIfGiven(m_email, parsed.email);
    if (parsed.leadsSource && !parsed.leadsSource->isEmpty()) {
        // Set without asking whether a batch has this name, since BookingFormChoiceField offers a
        // value outside its choices as well. The civil status and time zone, in contrast, are
        // tested in placeParsed.
        m_leadsSource->setValue(parsed.leadsSource);
    }
    setIfGiven(m_dialer, parsed.dialer);
    placeParsed(parsed);
    m_paste->showFill(QStringLiteral("Filled %1 of 10 fields. Check them before submitting.").arg(parsed.filledCount()),
                      parsed.unplaced);
}

void BookingFormDialog::placeParsed(const ParsedBooking& parsed) {
    // Only an exact match with an offered value is taken, here and for the time zone; anything
    // else leaves the present choice standing.
    if (parsed.civilStatus && BookingFormChoices::civilStatuses().contains(*parsed.civilStatus)) {
        m_civilStatus->setValue(parsed.civilStatus);
    }
    if (parsed.date) {
        m_schedule->setDate(parsed.date);
    }
    if (parsed.time) {
        m_schedule->setTime(parsed.time);
    }
    if (parsed.timezone && BookingFormChoices::timeZones().contains(*parsed.timezone)) {
        m_schedule->setTimezone(*parsed.timezone);
    }
    if (parsed.title) {
        // activeNamed finds nothing until the categories have loaded, nor for an inactive
        // category; the chosen category then stays as it was.
        if (std::optional<QString> category = m_category->activeNamed(*parsed.title)) {
            m_category->choose(std::move(category));
        }
    }
}

// The name is always replaced, since the contact was picked by it, while the number, email and
// country are filled only where the field is blank, so typed values are kept. A blank primary
// phone gives way to the mobile one.
void BookingFormDialog::_applyContact(const Contact& contact) {
    m_name->setText(contact.fullName);
    const QString primary = contact.phonePrimary.value_or(QString()).trimmed();
    fillIfEmpty(m_number, primary.isEmpty() ? contact.phoneMobile : std::optional(primary));
    fillIfEmpty(m_email, contact.email);
    fillIfEmpty(m_country, contact.country);
    // The returned task is not awaited: a QCoro task starts at once and runs on by itself, so the
    // other fields are filled without waiting for the lookup.
    _fillLeadsSource(contact.id);
}

// The id is taken by value because the coroutine goes on after its caller has returned, when a
// reference to the contact's id might no longer hold.
QCoro::Task<> BookingFormDialog::_fillLeadsSource(QString contactId) {
    // Numbers the lookups so that the last pick wins: after picking A (1) and then B (2), a late
    // answer for A finds the counter at 2 and is dropped.
    const int lookup = ++m_leadsSourceLookups;
    std::optional<QString> source;
    try {
        const std::shared_ptr<LeadRepository> repository = m_container.read(leadRepositoryProvider);
        QCoro::Task<std::optional<QString>> asking = repository->batchNameForContact(std::move(contactId));
        source = co_await whileAlive(this, std::move(asking));
    } catch (const OwnerGone&) {
        // Passed on rather than treated as a failed lookup. This handler has to stand before the
        // catch-all, which would otherwise swallow it.
        throw;
    } catch (...) {
        // A source that cannot be looked up is left as it is; the agent can still pick one.
        co_return;
    }
    // A later pick has started its own lookup, or the form is gone: this answer is stale.
    if (!isVisible() || lookup != m_leadsSourceLookups) {
        co_return;
    }
    // An answer of none is written too and sets the drop-down to "None".
    m_leadsSource->setValue(std::move(source));
}

bool BookingFormDialog::passesRequiredChoices() {
    for (TextField* checked : {m_age, m_number, m_email}) {
        // Reads the errors already set and does not validate again, so it has to run after the
        // fields' own checks. Only the first failing field is shown, in the order age, number,
        // email.
        if (const std::optional<QString> error = checked->error()) {
            // The message stands under its field, which may be scrolled out of sight: the field is
            // brought into view and the message said above the form as well.
            m_scroll->ensureWidgetVisible(checked);
            AppToast::warning(this, *error);
            return false;
        }
    }
    // One gap is named at a time: with both the name and the date missing, the message is about
    // the name, and the date comes up at the next attempt.
    QString missing;
    if (m_name->text().trimmed().isEmpty()) {
        missing = QStringLiteral("The client needs a name.");
    } else if (!m_category->chosen()) {
        missing = QStringLiteral("Pick a category for this booking.");
    } else if (!m_schedule->date() || !m_schedule->time()) {
        missing = QStringLiteral("A booking needs a date and a time.");
    }
    if (!missing.isEmpty()) {
        AppToast::warning(this, missing);
    }
    return missing.isEmpty();
}

QCoro::Task<> BookingFormDialog::_submit() {
    // The fallbacks for category, date and time only satisfy the types, as passesRequiredChoices
    // has asked for all three beforehand. A leads source of none goes in as an empty text, while
    // the civil status stays optional.
    BookingFormEntry entry{.categoryId = m_category->chosen().value_or(QString()),
                           .name = m_name->text(),
                           .age = m_age->text(),
                           .ltType = m_ltType->text(),
                           .country = m_country->text(),
                           .civilStatus = m_civilStatus->value(),
                           .number = m_number->text(),
                           .numberNote = m_numberNote->text(),
                           .email = m_email->text(),
                           .scheduleDate = m_schedule->date().value_or(QDate()),
                           .scheduleTime = m_schedule->time().value_or(QTime()),
                           .timezone = m_schedule->timezone(),
                           .leadsSource = m_leadsSource->value().value_or(QString()),
                           .dialer = m_dialer->text(),
                           .remarks = m_remarks->toPlainText()};
    BookingSave::Form form{.bookingId = std::nullopt, .values = entry.columns()};
    // An edit carries the booking's id and whether it is resubmitted; the lead and contact ids are
    // passed only for a new booking opened with a prefill. Without either, the form goes out with
    // no id at all, as a plain new booking.
    if (m_booking) {
        form.bookingId = m_booking->id;
        form.resubmits = m_resubmits;
    } else if (m_prefill) {
        form.leadId = m_prefill->leadId;
        form.contactId = m_prefill->contactId;
    }
    // The hand-back of a returned booking, and the re-read of the lists, go through even when the dialog
    // goes after the update.
    const auto job = startSessionJob<BookingSave>(m_container, ActionReporter(this), std::move(form));
    co_await whileAlive(this, job->result());
}

}  // namespace zelmo
