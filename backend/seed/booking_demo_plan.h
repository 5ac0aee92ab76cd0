#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zelmo::telsim {
class SeededRandom;
}

namespace zelmo::seed {

// A booking category the demo books into.
struct BookingDemoCategory {
    QString id;
    QString name;
};

// The booking pipeline's demo: about forty bookings of the demo agent and admin in every stage, each
// with the history that led there (notes of returns and rejections, an edit request, a resubmission),
// confirmed ones with sent and failed channels; and the e-mail and SMS templates of the template pages,
// in each of their states. Rows are keyed by column name for bulkInsert.
class BookingDemoPlan {
public:
    static constexpr int kBookings = 42;

    static BookingDemoPlan make(telsim::SeededRandom& random, const QString& agentId, const QString& adminId,
                                const QList<BookingDemoCategory>& categories, const QDateTime& now);

    Json bookings = Json::array();
    Json history = Json::array();
    Json emailTemplates = Json::array();
    Json smsTemplates = Json::array();

    static const QStringList& emailTemplateColumns();
    static const QStringList& smsTemplateColumns();
};

}  // namespace zelmo::seed
