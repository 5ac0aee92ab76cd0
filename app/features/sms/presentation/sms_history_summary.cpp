/*
 * Counts the listed messages in one pass and turns the counts and a separately loaded cost into a
 * row of four tiles. The counts come from the list alone, so they can be shown while the cost is
 * still unknown.
 */
#include "features/sms/presentation/sms_history_summary.h"

#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"

#include <cmath>

namespace zelmo {

SmsHistorySummary SmsHistorySummary::of(const std::vector<SmsMessage>& listed) {
    SmsHistorySummary summary;
    summary.messages = qint64(listed.size());
    for (const SmsMessage& message : listed) {
        summary.segments += message.segments;
        // A message that is neither delivered nor failed still counts in `messages`, so the two
        // need not add up to the total.
        summary.delivered += message.status == SmsStatus::delivered ? 1 : 0;
        summary.failed += message.status.isFailed() ? 1 : 0;
    }
    return summary;
}

StatCardRow* SmsHistorySummary::tiles(const std::optional<double>& cost) const {
    const QString billed = QString::number(segments) + (segments == 1 ? QStringLiteral(" segment") : QStringLiteral(" segments")) +
                           QStringLiteral(" billed");
    // A tile without a caption keeps an empty line, so the four stand equally tall.
    QString share;
    // Guards the division: an empty list leaves the share blank. With 2 of 3 delivered, 66.67
    // rounds to "67%"; the base is every listed message, inbound ones included.
    if (messages > 0) {
        share = QString::number(std::llround(100.0 * double(delivered) / double(messages))) + u'%';
    }
    const QColor failedColor = failed > 0 ? AppColors::danger() : AppColors::inactive();
    return new StatCardRow({
        new StatCard(QStringLiteral("Messages"), QString::number(messages), MaterialIcons::icon(u"message"),
                     AppColors::brand(), billed),
        new StatCard(QStringLiteral("Delivered"), QString::number(delivered), MaterialIcons::icon(u"done_all"),
                     AppColors::success(), share),
        new StatCard(QStringLiteral("Failed"), QString::number(failed), MaterialIcons::icon(u"error_outline"),
                     failedColor, QString()),
        new StatCard(QStringLiteral("SMS cost used"), cost ? Fmt::money(*cost) : QStringLiteral("--"),
                     MaterialIcons::icon(u"payments"), AppColors::special(), QStringLiteral("All recorded messages")),
    });
}

}  // namespace zelmo
