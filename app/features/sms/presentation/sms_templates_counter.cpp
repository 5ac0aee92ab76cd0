/*
 * Formats the character and segment count of a body; both public forms share line() and differ in
 * the Unicode mark they pass.
 */
#include "features/sms/presentation/sms_templates_counter.h"

#include "sms/sms_segments.h"

namespace zelmo {
namespace {

QString line(const QString& body, const QString& unicodeMark) {
    const SmsSegments::Result segments = SmsSegments::count(body);
    // size() counts UTF-16 units, so an emoji outside the basic plane adds 2. Just a count of 1
    // drops the plural "s".
    QString text = QString::number(body.size()) + QStringLiteral(" chars  -  ") + QString::number(segments.count) +
                   QStringLiteral(" segment");
    if (segments.count != 1) {
        text += u's';
    }
    if (segments.unicode) {
        text += unicodeMark;
    }
    return text;
}

}  // namespace

QString SmsTemplatesCounter::rowLine(const QString& body) { return line(body, QStringLiteral("  -  unicode")); }

QString SmsTemplatesCounter::editorLine(const QString& body) {
    return line(body, QStringLiteral("  -  unicode (70/segment)"));
}

}  // namespace zelmo
