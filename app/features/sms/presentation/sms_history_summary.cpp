#include "features/sms/presentation/sms_history_summary.h"

#include "core/utils/formatters/fmt.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"

#include <cmath>

namespace zelmo {
namespace {


const QColor kMessagesColor = QColor::fromRgba(0xFF0F6CBD);
const QColor kDeliveredColor = QColor::fromRgba(0xFF15803D);
const QColor kFailedColor = QColor::fromRgba(0xFFB91C1C);
const QColor kNoneFailedColor = QColor::fromRgba(0xFF94A3B8);
const QColor kCostColor = QColor::fromRgba(0xFF6D28D9);

}  // namespace

SmsHistorySummary SmsHistorySummary::of(const std::vector<SmsMessage>& listed) {
    SmsHistorySummary summary;
    summary.messages = qint64(listed.size());
    for (const SmsMessage& message : listed) {
        summary.segments += message.segments;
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
    if (messages > 0) {
        share = QString::number(std::llround(100.0 * double(delivered) / double(messages))) + u'%';
    }
    const QColor failedColor = failed > 0 ? kFailedColor : kNoneFailedColor;
    return new StatCardRow({
        new StatCard(QStringLiteral("Messages"), QString::number(messages), MaterialIcons::icon(u"message"),
                     kMessagesColor, billed),
        new StatCard(QStringLiteral("Delivered"), QString::number(delivered), MaterialIcons::icon(u"done_all"),
                     kDeliveredColor, share),
        new StatCard(QStringLiteral("Failed"), QString::number(failed), MaterialIcons::icon(u"error_outline"),
                     failedColor, QString()),
        new StatCard(QStringLiteral("SMS cost used"), cost ? Fmt::money(*cost) : QStringLiteral("--"),
                     MaterialIcons::icon(u"payments"), kCostColor, QStringLiteral("All recorded messages")),
    });
}

}  // namespace zelmo
