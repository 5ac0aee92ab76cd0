#include "features/email/presentation/email_preview_pane.h"

#include "core/theme/style_role.h"
#include "features/email/domain/merge_fields.h"
#include "features/email/presentation/widgets/email_font.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"

#include <QFrame>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr qreal kBodyPixels = 13;
constexpr qreal kSubjectPixels = 15;

// The sample table is built on first use and then kept, because the editor refreshes the preview
// with every change of the text.
QString filled(const QString& text) {
    static const QHash<QString, QString> samples = MergeFields::samples(MergeFields::emailFields());
    return MergeFields::render(text, samples);
}

}  // namespace

// The order of the steps matters. Breaks and block ends must become newlines before the tag pass
// deletes them along with the rest. Brackets written as entities are decoded only after that pass,
// so an escaped tag stays visible as text instead of being removed.
QString EmailPreviewPane::stripHtml(const QString& html) {
    static const QRegularExpression lineBreak(QStringLiteral(R"(<br\s*/?>)"), QRegularExpression::CaseInsensitiveOption);
    // Only closing tags count, so two neighbouring paragraphs are parted by one newline, not by
    // two.
    static const QRegularExpression blockEnd(QStringLiteral(R"(</(p|div|h[1-6]|li|tr)>)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A tag reaches to the next closing bracket, even across lines, since the pattern excludes
    // nothing but that bracket.
    static const QRegularExpression tag(QStringLiteral(R"(<[^>]+>)"));
    static const QRegularExpression blankRun(QStringLiteral("\n{3,}"));
    QString text = html;
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    text.remove(tag);
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // Five newlines in a row become two, which leaves one blank line; one or two newlines stay as
    // they are.
    text.replace(blankRun, QStringLiteral("\n\n"));
    return text.trimmed();
}

EmailPreviewPane::EmailPreviewPane(QWidget* parent)
    : QWidget(parent), m_subject(new PlainLabel), m_body(new PlainLabel) {
    auto* box = new TintedBox(TintedBox::Tint{AppColors::inactive(), 0.10, 0.0, 8});
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);

    auto* caption = new PlainLabel(QStringLiteral("PREVIEW WITH SAMPLE DATA"));
    caption->setFont(Typography::overline());
    Typography::setMuted(caption);
    column->addWidget(caption);

    QFont subjectFont = EmailFont::sized(Typography::strong(), kSubjectPixels);
    subjectFont.setBold(true);
    m_subject->setFont(subjectFont);
    m_subject->setWordWrap(true);
    column->addWidget(m_subject);

    auto* divider = new QFrame;
    StyleRoles::apply(divider, StyleRole::Divider);
    column->addWidget(divider);

    m_body->setFont(EmailFont::sized(Typography::body(), kBodyPixels));
    m_body->setWordWrap(true);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(m_body);
    // The stretch takes the height left over, so a short body stays directly under the divider.
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
}

void EmailPreviewPane::setTexts(const QString& subject, const QString& bodyHtml) {
    m_subject->setText(subject.trimmed().isEmpty() ? QStringLiteral("(no subject)") : filled(subject));
    const bool blank = bodyHtml.trimmed().isEmpty();
    // Filling comes before stripping, so markup or entities in a sample value are treated like
    // those of the template.
    m_body->setText(blank ? QStringLiteral("The body is empty.") : stripHtml(filled(bodyHtml)));
    // Grey only while it stands for a missing body.
    if (blank) {
        StyleRoles::apply(m_body, StyleRole::Muted);
    } else {
        StyleRoles::clear(m_body);
    }
}

QString EmailPreviewPane::subjectText() const { return m_subject->text(); }

QString EmailPreviewPane::bodyText() const { return m_body->text(); }

}  // namespace zelmo
