/*
 * Builds the notes form from top to bottom: the imported columns if there are any, the attempts
 * line if the lead was ever tried, then the notes field. The lead is read only while the dialog is
 * being built; afterwards the field alone holds the text, and text() reads it from there.
 */
#include "features/leads/presentation/lead_notes_dialog.h"

#include "core/utils/formatters/fmt.h"
#include "core/utils/text/field_limits.h"
#include "features/leads/presentation/widgets/lead_extra_data.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"

#include "base/clock.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// The label is made without a parent, so the caller must place it in a layout.
PlainLabel* mutedLine(const QString& text, const QFont& font) {
    auto* label = new PlainLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    Typography::setMuted(label);
    return label;
}

}  // namespace

LeadNotesDialog::LeadNotesDialog(const Lead& lead, Clock& clock, QWidget* parent)
    : FormScaffoldDialog(lead.displayName(), QStringLiteral("Save"), parent, &clock), m_notes(new QPlainTextEdit) {
    setFixedWidth(kWidth);
    // With no lines to show, both the heading and the box are left out, and sheetBox() stays null.
    const QStringList sheet = LeadExtraData::lines(lead.extraData);
    if (!sheet.isEmpty()) {
        body()->addWidget(mutedLine(QStringLiteral("FROM THE IMPORTED SHEET"), Typography::overline()));
        m_sheetBox = new TintedBox(TintedBox::Tint{AppColors::inactive(), 0.14, 0, 8});
        auto* lines = new QVBoxLayout(m_sheetBox);
        lines->setContentsMargins(12, 10, 12, 10);
        lines->setSpacing(4);
        for (const QString& line : sheet) {
            auto* label = new PlainLabel(line);
            label->setWordWrap(true);
            // Lets the user select a value and copy it, which a plain label does not allow.
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            lines->addWidget(label);
        }
        body()->addWidget(m_sheetBox);
    }
    // The count is shown only together with a last attempt time, as the sentence needs both.
    if (lead.lastAttemptAt) {
        body()->addWidget(mutedLine(QString::number(lead.attemptCount) + QStringLiteral(" attempt(s), last ") +
                                        Fmt::relative(lead.lastAttemptAt, clock),
                                    Typography::caption()));
    }
    auto* caption = mutedLine(QStringLiteral("Notes"), Typography::caption());
    caption->setBuddy(m_notes);
    body()->addWidget(caption);
    m_notes->setPlainText(lead.notes.value_or(QString()));
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    // Tab moves on to the next control instead of typing a tab character into the note.
    m_notes->setTabChangesFocus(true);
    PlainTextLimit::apply(m_notes, FieldLimits::note);
    // Room for four lines plus 18 pixels for what surrounds the text: a line spacing of 16 gives 4
    // * 16 + 18 = 82.
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * kNoteLines + 18);
    body()->addWidget(m_notes);
    // Focus given to the dialog itself is passed on to the notes field.
    setFocusProxy(m_notes);
    m_notes->setFocus();
}

QString LeadNotesDialog::text() const { return m_notes->toPlainText(); }

}  // namespace zelmo
