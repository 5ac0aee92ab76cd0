/*
 * Shows the length of a message being typed and remembers whether it is too long; the label blocks
 * nothing itself, so whoever sends must ask tooLong().
 */
#include "features/sms/presentation/sms_length_line.h"

#include "features/sms/presentation/sms_templates_counter.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/typography.h"

#include "sms/sms_segments.h"

namespace zelmo {

SmsLengthLine::SmsLengthLine(QWidget* parent) : PlainLabel({}, parent) {
    setFont(Typography::caption());
    setWordWrap(true);
    setVisible(false);
}

void SmsLengthLine::setBody(const QString& body) {
    m_tooLong = !SmsSegments::fits(body);
    if (m_tooLong) {
        // The size goes along with the pointer, so no terminating zero is needed. Both branches
        // set text and colour, so shortening the body clears the refusal and its red.
        setText(QString::fromUtf8(SmsSegments::kTooLong.data(), qsizetype(SmsSegments::kTooLong.size())) +
                QStringLiteral("  (") + SmsTemplatesCounter::rowLine(body) + QLatin1Char(')'));
        Typography::setTextColor(this, AppColors::danger());
    } else {
        setText(SmsTemplatesCounter::rowLine(body));
        Typography::setMuted(this);
    }
    setVisible(!body.isEmpty());
}

}  // namespace zelmo
