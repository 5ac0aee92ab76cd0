/*
 * Edits one category's template, with a live preview and the attachments next to the fields. The
 * fields are filled once, from the template given to the constructor. After that, typing runs
 * along two paths: _markDirty turns on the save button, and followTexts refreshes the preview and
 * the warning about unknown placeholders. _save gathers the fields into one input and runs the
 * job, while m_dirty and m_saving together decide how the button looks. A template read again
 * through setTemplate reaches only the attachments panel, so text being edited is not overwritten.
 */
#include "features/email/presentation/email_template_editor.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/email/application/email_template_save.h"
#include "features/email/domain/merge_fields.h"
#include "features/email/presentation/email_attachments_panel.h"
#include "features/email/presentation/email_preview_pane.h"
#include "features/email/presentation/widgets/email_font.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"
#include "shared/widgets/window_width_watcher.h"
#include "shared/widgets/wrap_layout.h"

#include "state/provider_container.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace zelmo {
namespace {

// From this window width the preview stands beside the form.
constexpr int kSideBySide = 1400;
constexpr int kBodyLines = 14;
constexpr qreal kBodyPixels = 12.5;

// The counterpart of _split: a joined list splits back into the same addresses, as long as none is
// empty, padded with spaces or holds a comma or semicolon itself.
QString joined(const QStringList& addresses) { return addresses.join(QStringLiteral(", ")); }

TextField* labelledField(const QString& label) {
    TextField::Options options;
    options.label = label;
    return new TextField(std::move(options));
}

TextField* addressField(const QString& label) {
    TextField* field = labelledField(label);
    field->setHelper(QStringLiteral("Comma separated"), AppColors::muted());
    return field;
}

// The label is what the user sees, while the tooltip shows the placeholder as it will be inserted.
// The mergeKey property identifies the chip by its key, whatever the label says.
QPushButton* fieldChip(const MergeField& field) {
    auto* chip = new QPushButton(QStringLiteral("+ ") + field.label);
    chip->setFlat(true);
    chip->setToolTip(field.label + QStringLiteral("  •  {{") + field.key + QStringLiteral("}}"));
    chip->setProperty("mergeKey", field.key);
    chip->setStyleSheet(QStringLiteral("QPushButton { min-height: 26px; padding: 0 10px; border-radius: 13px; font-weight: 500; }"));
    return chip;
}

}  // namespace

// Semicolons separate as well as commas. With A, B and C as addresses, "A, B;;C," splits into five
// pieces; the two empty ones are dropped and three addresses remain. The form of an address is not
// checked.
QStringList EmailTemplateEditor::_split(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QStringList addresses;
    for (const QString& piece : text.split(separators)) {
        if (const QString address = piece.trimmed(); !address.isEmpty()) {
            addresses.append(address);
        }
    }
    return addresses;
}

// The attachments panel gets a copy of emailTemplate, not the moved object, because the body below
// still reads it to fill the fields.
EmailTemplateEditor::EmailTemplateEditor(state::ProviderContainer& container, QString categoryId, QString categoryName,
                                         std::optional<EmailTemplate> emailTemplate, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_categoryId(std::move(categoryId)),
      m_categoryName(std::move(categoryName)),
      m_subject(labelledField(QStringLiteral("Subject"))),
      m_cc(addressField(QStringLiteral("Cc"))),
      m_bcc(addressField(QStringLiteral("Bcc"))),
      m_body(new QPlainTextEdit),
      m_active(new AppSwitch),
      m_save(new BusyButton(QStringLiteral("Saved"), AppColors::onColor(), nullptr, container.read(uiClockProvider))),
      m_preview(new EmailPreviewPane),
      m_attachments(new EmailAttachmentsPanel(container, emailTemplate)),
      m_warningSlot(new QWidget) {
    m_subject->setMaxLength(FieldLimits::emailSubject);
    m_cc->setMaxLength(FieldLimits::addressList);
    m_bcc->setMaxLength(FieldLimits::addressList);
    PlainTextLimit::apply(m_body, FieldLimits::emailBody);
    if (emailTemplate) {
        m_subject->setText(emailTemplate->subject);
        m_cc->setText(joined(emailTemplate->cc));
        m_bcc->setText(joined(emailTemplate->bcc));
        m_body->setPlainText(emailTemplate->bodyHtml);
    }
    // Without a template the switch starts on, so a new template is saved as active unless the
    // user turns it off.
    m_active->setChecked(!emailTemplate || emailTemplate->isActive);

    // Header: "Active", its switch and the save button.
    auto* activeLabel = new PlainLabel(QStringLiteral("Active"));
    m_save->setIcon(MaterialIcons::icon(u"save", palette().color(QPalette::HighlightedText)));
    // Nothing has been edited yet, which matches the label "Saved"; _markDirty enables the button.
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, [this] { _save(); });
    // Connected only after setChecked above, so setting the stored state does not count as an
    // edit.
    connect(m_active, &AppSwitch::toggled, this, [this] { _markDirty(); });

    // The form.
    const QFont mono = EmailFont::sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), kBodyPixels);
    m_body->setFont(mono);
    // Room for kBodyLines lines of this font: with a line spacing of 17 pixels the height is 17 *
    // 14 + 16 = 254.
    m_body->setFixedHeight(QFontMetrics(mono).lineSpacing() * kBodyLines + 16);
    // Tab moves on to the next widget instead of putting a tab character into the HTML.
    m_body->setTabChangesFocus(true);
    auto* bodyCaption = new PlainLabel(QStringLiteral("Body (HTML)"));
    Typography::setMuted(bodyCaption);

    auto* formBox = new QWidget;
    auto* form = new QVBoxLayout(formBox);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(14);
    form->addWidget(m_subject);
    auto* addresses = new QHBoxLayout;
    addresses->setSpacing(16);
    addresses->addWidget(m_cc, 1);
    addresses->addWidget(m_bcc, 1);
    form->addLayout(addresses);
    auto* bodyBlock = new QVBoxLayout;
    bodyBlock->setSpacing(4);
    bodyBlock->addWidget(bodyCaption);
    bodyBlock->addWidget(m_body);
    form->addLayout(bodyBlock);
    // The slot needs its layout before followTexts runs below, since that call may already put a
    // warning into it.
    WidgetSlot::layoutOf(m_warningSlot);
    form->addWidget(m_warningSlot);
    form->addWidget(_insertChoices());
    form->addWidget(m_attachments);
    form->addStretch(1);

    auto* content = new QWidget;
    // The direction is only a starting value; applyWidth sets it, together with the stretch
    // factors, from the window's width.
    m_split = new QBoxLayout(QBoxLayout::TopToBottom, content);
    m_split->setContentsMargins(16, 16, 16, 16);
    m_split->setSpacing(20);
    m_split->addWidget(formBox, 3);
    m_split->addWidget(m_preview, 2);

    auto* card = new SectionCard(new QuietScrollArea(content, Qt::Vertical), QMargins(0, 0, 0, 0),
                                 m_categoryName + QStringLiteral(" template"), {activeLabel, m_active, m_save}, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);

    // Called by hand once, because the fields were filled before their signals are connected; the
    // preview would otherwise stay empty until the first change.
    followTexts();
    // These connections come after the stored texts were set, so that filling the form does not
    // mark it dirty.
    const auto edited = [this] { _markDirty(); };
    for (TextField* field : {m_subject, m_cc, m_bcc}) {
        connect(field->input(), &QLineEdit::textChanged, this, edited);
        // Moving the cursor marks the form dirty too, not only changing the text.
        connect(field->input(), &QLineEdit::cursorPositionChanged, this, edited);
    }
    connect(m_body, &QPlainTextEdit::textChanged, this, edited);
    // From the first cursor move on, _insertIntoBody respects the cursor's place. Filling the body
    // in the constructor does not count, since it happens before this connection.
    connect(m_body, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        m_bodyCursorPlaced = true;
        _markDirty();
    });
    // Only subject and body feed the preview and the placeholder check, so Cc and Bcc have no part
    // in followTexts.
    connect(m_subject->input(), &QLineEdit::textChanged, this, [this] { followTexts(); });
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] { followTexts(); });
    new WindowWidthWatcher(this, [this](int width) { applyWidth(width); });
}

// After a first save, this gives the attachments panel the template that its files need.
void EmailTemplateEditor::setTemplate(std::optional<EmailTemplate> emailTemplate) {
    m_attachments->setTemplate(std::move(emailTemplate));
}

QWidget* EmailTemplateEditor::_insertChoices() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = new PlainLabel(QStringLiteral("INSERT VARIABLE"));
    caption->setFont(Typography::overline());
    Typography::setMuted(caption);
    column->addWidget(caption);
    auto* hint = new PlainLabel(QStringLiteral("Click a field to insert it at the cursor in Body (HTML)."));
    hint->setFont(Typography::caption());
    Typography::setMuted(hint);
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto* chips = new QWidget;
    auto* wrap = new WrapLayout(6, chips);
    for (const MergeField& field : MergeFields::emailFields()) {
        QPushButton* chip = fieldChip(field);
        // The text is built for each chip and captured by value, since the local ends with the
        // loop's turn while the chip lives on.
        const QString placeholder = QStringLiteral("{{") + field.key + QStringLiteral("}}");
        connect(chip, &QPushButton::clicked, this, [this, placeholder] { _insertIntoBody(placeholder); });
        wrap->addWidget(chip);
    }
    column->addWidget(chips);
    return box;
}

// Until the cursor has been placed once, it sits at the very start of the body, where a
// placeholder would land before the markup; it is moved to the end instead. A selection in the
// body is replaced by the inserted text.
void EmailTemplateEditor::_insertIntoBody(const QString& text) {
    QTextCursor cursor = m_body->textCursor();
    if (!m_bodyCursorPlaced) {
        cursor.movePosition(QTextCursor::End);
    }
    cursor.insertText(text);
    cursor.clearSelection();
    // textCursor returned a copy, so the new position takes effect only when it is set back. A
    // second chip then inserts right after the first, and with the focus in the body typing goes
    // on from there.
    m_body->setTextCursor(cursor);
    m_body->setFocus(Qt::OtherFocusReason);
}

// Every key press and cursor move leads here, so the method returns at once when the form is
// already dirty.
void EmailTemplateEditor::_markDirty() {
    if (m_dirty) {
        return;
    }
    m_dirty = true;
    m_save->setLabel(QStringLiteral("Save"));
    m_save->setEnabled(!m_saving);
}

// The button is worked out from both flags, so m_dirty has to be settled before the call. After a
// successful save it is false, and the button is disabled and reads "Saved"; after a failure it is
// still true, and the button offers "Save" again.
void EmailTemplateEditor::setSaving(bool saving) {
    m_saving = saving;
    m_save->setBusy(saving);
    m_save->setLabel(m_dirty ? QStringLiteral("Save") : QStringLiteral("Saved"));
    m_save->setEnabled(m_dirty && !saving);
}

// Reads the text back from the first label found inside the note, so it relies on InfoNote holding
// its message in a QLabel. Without a warning the result is empty.
QString EmailTemplateEditor::warningText() const {
    if (!m_warning) {
        return {};
    }
    const auto* label = m_warning->findChild<QLabel*>();
    return label ? label->text() : QString();
}

void EmailTemplateEditor::followTexts() {
    const QString subject = m_subject->text();
    const QString body = m_body->toPlainText();
    m_preview->setTexts(subject, body);

    // Both texts are checked against the same fields, and what the body holds is listed before
    // what the subject holds.
    QStringList unknown = MergeFields::unknownPlaceholders(body, MergeFields::emailFields());
    unknown += MergeFields::unknownPlaceholders(subject, MergeFields::emailFields());
    QWidget* warning = nullptr;
    if (!unknown.isEmpty()) {
        warning = new InfoNote(QStringLiteral("These placeholders will never fill and will reach the client as literal "
                                              "text: ") +
                                   MergeFields::written(unknown),
                               MaterialIcons::icon(u"warning"), AppColors::warning());
    }
    // With nothing unknown the new warning is null: the old note goes, and m_warning becomes null
    // as well, which is what warningText tests.
    WidgetSlot::replace(m_warningSlot, m_warning, warning);
    m_warning = warning;
}

// At 1400 pixels the form and the preview stand side by side and share the width 3 to 2, so of
// 1000 pixels the form gets about 600. At 1399 they are stacked.
void EmailTemplateEditor::applyWidth(int windowWidth) {
    const bool sideBySide = windowWidth >= kSideBySide;
    m_split->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stretch works along the layout's direction. When stacked, the factors must go back to 0, or
    // the height would be shared 3 to 2.
    m_split->setStretch(0, sideBySide ? 3 : 0);
    m_split->setStretch(1, sideBySide ? 2 : 0);
}

QCoro::Task<> EmailTemplateEditor::_save() {
    // Stops before setSaving, so there is no state to reset. Trimming serves only this test; the
    // subject is sent as typed.
    if (m_subject->text().trimmed().isEmpty()) {
        AppToast::warning(this, QStringLiteral("A confirmation email needs a subject."));
        co_return;
    }
    const QString categoryName = m_categoryName;
    // The fields are read here, before the first suspension, so the job works on this copy and not
    // on the widgets.
    EmailTemplateInput input{.categoryId = m_categoryId,
                             .subject = m_subject->text(),
                             .bodyHtml = m_body->toPlainText(),
                             .cc = _split(m_cc->text()),
                             .bcc = _split(m_bcc->text()),
                             .isActive = m_active->isChecked()};
    setSaving(true);
    // Kept until after the try block, so that both outcomes reach the closing setSaving(false).
    std::exception_ptr failure;
    try {
        const auto job = startSessionJob<EmailTemplateSave>(m_container, ActionReporter(this), std::move(input));
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // The editor is gone, and the steps below would use its members, so the coroutine ends
        // here.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppToast::error(this, failure);
    } else {
        m_dirty = false;
        AppToast::success(this, categoryName + QStringLiteral(" template saved."));
    }
    setSaving(false);
}

}  // namespace zelmo
