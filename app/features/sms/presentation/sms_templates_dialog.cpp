/*
 * Runs the form that creates or edits an SMS template. The constructor fills the fields from the
 * given template, or with defaults, and then connects the body's changes to bodyChanged(), which
 * refreshes the counter, the warnings and the preview and ends by fitting the dialog's height.
 * Choosing another type takes the same path, because one warning depends on it. On submit the
 * registered checks look at name and body, and _save() copies the fields into a session job and
 * waits for its result. The scroll area must exist before bodyChanged() runs for the first time.
 */
#include "features/sms/presentation/sms_templates_dialog.h"

#include "core/notifications/action_reporter.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/email/domain/merge_fields.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/application/sms_template_save.h"
#include "features/sms/presentation/sms_templates_counter.h"
#include "features/sms/presentation/sms_templates_preview.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include "sms/sms_segments.h"
#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelmo {
namespace {

TextField::Options nameOptions() {
    TextField::Options options;
    options.label = QStringLiteral("Name *");
    // Returns the message to show, or nullopt when the name is acceptable. Trimming is for this
    // test alone: a name of spaces is refused, while _save() passes the text as typed.
    options.check = [](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty()) {
            return QStringLiteral("Give the template a name agents will recognise.");
        }
        return std::nullopt;
    };
    return options;
}

QString titleFor(const std::optional<SmsTemplate>& smsTemplate) {
    return smsTemplate ? QStringLiteral("Edit ") + smsTemplate->name : QStringLiteral("New SMS Template");
}

PlainLabel* caption(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setFont(Typography::strong());
    return label;
}

// The glyph is a view and owns nothing, so it has to point at text that outlives the note; the
// string literals used below do.
struct Warning {
    QStringView glyph;
    QString text;
};

// What the body will cost or cannot fill, in the order the dialog shows it.
std::vector<Warning> warnings(const QString& body, const QString& category) {
    std::vector<Warning> notes;
    const int segments = SmsSegments::count(body).count;
    // With the limit at 3, a body of 3 segments gets no note and one of 4 reads "This is 4
    // segments, so it bills as 4 messages".
    if (segments > SmsTemplatesDialog::kSegmentsWithoutNote) {
        const QString count = QString::number(segments);
        notes.push_back({u"receipt_long", QStringLiteral("This is ") + count + QStringLiteral(" segments, so it bills as ") + count +
                     QStringLiteral(" messages each time it is sent.")});
    }
    // Checked against the same field list the preview renders with, so a placeholder reported here
    // is one the preview has no sample for.
    const QStringList unknown = MergeFields::unknownPlaceholders(body, MergeFields::smsFields());
    if (!unknown.isEmpty()) {
        notes.push_back({u"warning", QStringLiteral("These variables will never fill and will send as literal text: ") +
                                             MergeFields::written(unknown)});
    }
    // A throwaway template with just category and body set lets the domain class decide about
    // opt-out wording, so the rule is not repeated here.
    SmsTemplate probe;
    probe.category = category;
    probe.body = body;
    if (probe.needsOptOutLanguage()) {
        notes.push_back({u"gavel", QStringLiteral("Promotional messages need opt-out language such as \"Reply STOP to "
                                                      "unsubscribe\" to stay deliverable in the US.")});
    }
    return notes;
}

}  // namespace

// The base class is built first, so titleFor() and the button text still read the parameter before
// it is moved into m_template. m_category reads m_template and therefore relies on being declared
// after it. The widgets start without a parent and get one when their layout or scroll area takes
// them in.
SmsTemplatesDialog::SmsTemplatesDialog(state::ProviderContainer& container, std::optional<SmsTemplate> smsTemplate,
                                       const std::vector<BookingCategory>& categories, QSize window, QWidget* parent)
    : FormScaffoldDialog(titleFor(smsTemplate), smsTemplate ? QStringLiteral("Save") : QStringLiteral("Create"), parent,
                         container.read(uiClockProvider)),
      m_container(container),
      m_template(std::move(smsTemplate)),
      m_category(m_template ? m_template->category : QStringLiteral("custom")),
      m_name(new TextField(nameOptions())),
      m_type(new AppDropdown(QStringLiteral("Type"))),
      m_link(new AppDropdown(QStringLiteral("Confirmation for"))),
      m_body(new QPlainTextEdit),
      m_bodyError(new PlainLabel),
      m_counter(new PlainLabel),
      m_notes(new QWidget),
      m_preview(new SmsTemplatesPreview),
      m_active(nullptr) {
    // 560 wide where the window allows it, and 92 % of a narrower window.
    setMinimumWidth(0);
    // A window 1000 wide gives min(560, 920) = 560, one 500 wide gives 460. The full width is
    // reached from 609 pixels up, as the division drops the fraction.
    setFixedWidth(qMin(kWidth, window.width() * 92 / 100));
    const int windowHeight = window.height();

    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(12);
    m_name->setMaxLength(FieldLimits::name);
    m_name->setText(m_template ? m_template->name : QString());
    column->addWidget(m_name);

    for (const SmsTemplate::Category& type : SmsTemplate::categories()) {
        m_type->addItem(type.label, type.wire);
    }
    m_type->setCurrentValue(m_category);
    // Connected after the initial selection on purpose of order: bodyChanged() ends in
    // fitHeight(), which uses m_scroll, and that is still null at this point. An invalid value
    // falls back to "custom", the category a new template starts with.
    connect(m_type, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_category = value.isValid() ? value.toString() : QStringLiteral("custom");
        bodyChanged();
    });
    fillCategories(categories);
    auto* linkColumn = new QVBoxLayout;
    linkColumn->setSpacing(2);
    linkColumn->addWidget(m_link);
    auto* optional = new PlainLabel(QStringLiteral("Optional"));
    optional->setFont(Typography::caption());
    Typography::setMuted(optional);
    linkColumn->addWidget(optional);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(12);
    choices->addWidget(m_type, 1, Qt::AlignTop);
    choices->addLayout(linkColumn, 1);
    column->addLayout(choices);

    auto* message = caption(QStringLiteral("Message *"));
    message->setBuddy(m_body);
    column->addWidget(message);
    m_body->setPlainText(m_template ? m_template->body : QString());
    // Tab moves on to the next field instead of typing a tab character into the message.
    m_body->setTabChangesFocus(true);
    PlainTextLimit::apply(m_body, FieldLimits::smsBody);
    // The edit keeps this height and scrolls inside itself, so a long body does not stretch the
    // form. A line spacing of 16 gives 16 × 5 + 20 = 100 pixels.
    m_body->setFixedHeight(QFontMetrics(m_body->font()).lineSpacing() * kBodyLines + 20);
    column->addWidget(m_body);
    m_bodyError->setFont(Typography::caption());
    m_bodyError->setWordWrap(true);
    Typography::setTextColor(m_bodyError, AppColors::danger());
    m_bodyError->hide();
    column->addWidget(m_bodyError);
    m_counter->setFont(Typography::caption());
    Typography::setMuted(m_counter);
    column->addWidget(m_counter);

    auto* notes = new QVBoxLayout(m_notes);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->setSpacing(8);
    column->addWidget(m_notes);
    column->addWidget(m_preview);

    auto* active = new SwitchRow(QStringLiteral("Active"));
    // The switch belongs to its row; m_active just points at it so that _save() can read the
    // state. A new template starts active.
    m_active = active->toggle();
    m_active->setChecked(m_template ? m_template->isActive : true);
    column->addWidget(active);
    column->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the form, and fitHeight() gets it back through widget().
    m_scroll->setWidget(fields);
    body()->addWidget(m_scroll, 1);
    // A window 800 high leaves 800 - 160 = 640 for the form; one 350 high would leave 190, which
    // is raised to 240.
    m_maxFormHeight = qMax(kMinFormHeight, windowHeight - kChromeHeight);

    addCheck([this] { return m_name->validate(); });
    addCheck([this] { return validateBody(); });
    setSubmit([this] { return _save(); });
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] { bodyChanged(); });
    // The text was set before the signal was connected, so this first call fills counter, notes
    // and preview for the loaded body. It needs m_scroll and m_maxFormHeight, both set above.
    bodyChanged();
    setFocusProxy(m_name->input());
    m_name->input()->setFocus();
}

// Offers the active categories after a "Not linked" entry, and adds the template's own link at the
// end if the loop did not offer it. Without that extra entry the dropdown could not show the
// existing link, and saving would lose it.
void SmsTemplatesDialog::fillCategories(const std::vector<BookingCategory>& categories) {
    // This entry carries no value; _save() reads an invalid value as no link.
    m_link->addItem(QStringLiteral("Not linked"));
    const std::optional<QString> linked = m_template ? m_template->bookingCategoryId : std::nullopt;
    bool linkedListed = false;
    std::optional<QString> listedName;
    for (const BookingCategory& category : categories) {
        if (linked && category.id == *linked) {
            // The name is noted even for an inactive category, which is not added to the list,
            // because the fallback entry below may need it.
            listedName = category.name;
        }
        if (category.isActive) {
            m_link->addItem(category.name, category.id);
            linkedListed = linkedListed || (linked && category.id == *linked);
        }
    }
    // A link to a category that was switched off (or is not listed) is kept and shown as such.
    if (linked && !linkedListed) {
        // The name stored with the template wins, then the one from the list, then the bare id. A
        // link to "c7" with neither name shows as "c7 (inactive)".
        const QString name = m_template->bookingCategoryName.value_or(listedName.value_or(*linked));
        m_link->addItem(name + QStringLiteral(" (inactive)"), *linked);
    }
    m_link->setCurrentValue(linked ? QVariant(*linked) : QVariant());
}

// Rebuilds what depends on the body or the type. The height is fitted last, since the notes and
// the preview both change how much room the form needs.
void SmsTemplatesDialog::bodyChanged() {
    const QString body = m_body->toPlainText();
    m_counter->setText(SmsTemplatesCounter::editorLine(body));
    // takeAt() hands over the layout item but the item does not own its widget, so both are
    // deleted. Deleting at once rather than later also keeps old notes out of noteTexts(). The
    // loop ends when the emptied layout returns null.
    while (QLayoutItem* item = m_notes->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<Warning> notes = warnings(body, m_category);
    for (const Warning& note : notes) {
        m_notes->layout()->addWidget(new InfoNote(note.text, MaterialIcons::icon(note.glyph, AppColors::warning()), AppColors::warning()));
    }
    // A hidden container takes no spacing in the column, so no gap remains when there is nothing
    // to warn about.
    m_notes->setVisible(!notes.empty());
    m_preview->setBody(body);
    fitHeight();
}

void SmsTemplatesDialog::fitHeight() {
    // As tall as the form needs while the window has room; beyond that the form scrolls.
    QWidget* fields = m_scroll->widget();
    QLayout* column = fields->layout();
    // Brings the layout up to date now instead of at the next event, so that notes just added or
    // removed count in the height asked for below.
    column->activate();
    // The dialog's width is fixed, so the form's height at that width is known before it shows.
    const int width = this->width() - kSideMargins;
    // Wrapped labels and the preview bubble get taller as the form gets narrower, so the height is
    // asked for at the real width: 560 - 72 = 488 in a wide window.
    const int needed = column->hasHeightForWidth() ? column->totalHeightForWidth(width) : fields->sizeHint().height();
    // With 640 available, a form needing 600 gets 632 and no scroll bar; one needing 620 would
    // take 652, so the area stays at 640 and may scroll.
    const bool fits = needed + kHeightSlack <= m_maxFormHeight;
    m_scroll->setMinimumHeight(fits ? needed + kHeightSlack : m_maxFormHeight);
    // The scroll area measures the form at its narrowest, where the texts wrap most; it would show a
    // bar for a form that fits.
    m_scroll->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    adjustSize();
}

QStringList SmsTemplatesDialog::noteTexts() const {
    QStringList texts;
    // The search covers nested children too, so labels inside a note are found; one without text,
    // such as a label holding a picture, is skipped.
    for (const QLabel* label : m_notes->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

// Sets or clears the error along with the result, so a passing check also removes an earlier
// message. Spaces and line breaks alone count as blank.
bool SmsTemplatesDialog::validateBody() {
    const bool blank = m_body->toPlainText().trimmed().isEmpty();
    m_bodyError->setText(blank ? QStringLiteral("A template needs a message.") : QString());
    m_bodyError->setVisible(blank);
    return !blank;
}

std::optional<QString> SmsTemplatesDialog::bodyError() const {
    // The label's text is the sole record of the error, which is why validateBody() empties it on
    // success instead of just hiding it.
    return m_bodyError->text().isEmpty() ? std::nullopt : std::optional(m_bodyError->text());
}

// The fields are read before the first suspension, so typing during the wait does not alter what
// is being saved. A missing id marks a new template. The job is a local of the coroutine and is
// held until the wait ends.
QCoro::Task<> SmsTemplatesDialog::_save() {
    const QVariant link = m_link->currentValue();
    const auto job = startSessionJob<SmsTemplateSave>(
        m_container, ActionReporter(this),
        SmsTemplateSave::Form{.id = m_template ? std::optional(m_template->id) : std::nullopt,
                              .name = m_name->text(),
                              .category = m_category,
                              .body = m_body->toPlainText(),
                              .bookingCategoryId = link.isValid() ? std::optional(link.toString()) : std::nullopt,
                              .isActive = m_active->isChecked()});
    co_await whileAlive(this, job->result());
}

}  // namespace zelmo
