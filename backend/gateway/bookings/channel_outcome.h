#pragma once

#include <base/json.h>

#include <QString>

namespace zelmo::gateway {

// Where one confirmation channel (e-mail or SMS) ended: a delivery state ("not_sent", "sent",
// "failed") and, unless it was sent, why.
struct ChannelOutcome {
    QString status;
    QString detail;

    static ChannelOutcome sent() { return {QStringLiteral("sent"), {}}; }
    static ChannelOutcome notSent(QString why) { return {QStringLiteral("not_sent"), std::move(why)}; }
    static ChannelOutcome failed(QString why) { return {QStringLiteral("failed"), std::move(why)}; }

    Json json() const {
        return Json{{"status", status.toStdString()}, {"detail", detail.isEmpty() ? Json(nullptr) : Json(detail.toStdString())}};
    }
};

}  // namespace zelmo::gateway
