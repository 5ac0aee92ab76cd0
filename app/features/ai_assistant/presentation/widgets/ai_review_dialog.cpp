/*
 * Builds the review form from an analysis and hands the edited texts back. The constructor fills
 * one multi-line summary and four single-line fields, and corrections() reads them at the moment
 * it is called, so it gives whatever is typed by then.
 */
#include "features/ai_assistant/presentation/widgets/ai_review_dialog.h"

#include "core/utils/text/field_limits.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kSummaryLines = 5;

// A missing value becomes empty text, so in corrections() it can no longer be told from a field
// the reviewer emptied.
TextField* field(const QString& label, const std::optional<QString>& value) {
    TextField::Options options;
    options.label = label;
    auto* input = new TextField(std::move(options));
    input->setText(value.value_or(QString()));
    return input;
}

}  // namespace

AiReviewDialog::AiReviewDialog(const ConversationAi& analysis, QWidget* parent, Clock* clock)
    : FormScaffoldDialog(QStringLiteral("Review AI result"), QStringLiteral("Save review"), parent, clock),
      m_summary(new QPlainTextEdit(this)),
      m_outcome(field(QStringLiteral("Outcome"), analysis.outcome)),
      m_disposition(field(QStringLiteral("Disposition"), analysis.disposition)),
      m_sentiment(field(QStringLiteral("Sentiment"), analysis.sentiment)),
      m_priority(field(QStringLiteral("Priority"), analysis.priority)) {
    setFixedWidth(kWidth);
    auto* caption = new PlainLabel(QStringLiteral("Summary"), this);
    caption->setFont(Typography::strong());
    m_summary->setPlainText(analysis.summary.value_or(QString()));
    PlainTextLimit::apply(m_summary, FieldLimits::note);
    // Up to five lines show; more scroll.
    const QFontMetrics metrics(m_summary->font());
    // Line spacing times five plus 16 pixels for the surroundings of the text: a spacing of 18
    // gives 18 * 5 + 16 = 106.
    m_summary->setFixedHeight(metrics.lineSpacing() * kSummaryLines + 16);
    auto* summaryColumn = new QVBoxLayout;
    summaryColumn->setSpacing(5);
    summaryColumn->addWidget(caption);
    summaryColumn->addWidget(m_summary);
    body()->addLayout(summaryColumn);
    // This is the order on screen, outcome before disposition; corrections() uses another one.
    for (TextField* input : {m_outcome, m_disposition, m_sentiment, m_priority}) {
        input->setMaxLength(FieldLimits::shortNote);
        addField(input);
    }
}

// The values are matched by position, and disposition comes before outcome here. They are all
// plain texts, so a swap would compile and save them under the wrong names.
AiReviewDialog::Corrections AiReviewDialog::corrections() const {
    return {m_summary->toPlainText(), m_disposition->text(), m_outcome->text(), m_sentiment->text(), m_priority->text()};
}

}  // namespace zelmo
