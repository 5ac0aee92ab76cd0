#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace zelmo::telsim {
class SeededRandom;
}

namespace zelmo::seed {

// One conversation of the demo: our number, the other party and who holds it.
struct MessagingDemoParty {
    QString ourNumber;
    QString contactNumber;
    QString contactId;  // empty: a number no contact has
    QString holderId;   // the user the conversation is assigned to, who sends its outbound messages
    int unread = 0;
};

// A confirmed booking the e-mail log names.
struct MessagingDemoBooking {
    QString id;
    QString reference;
    QString email;
};

// The SMS centre's and the e-mail log's demo: eight conversations (see MessagingSeed for who they
// are with) holding about sixty messages in every delivery state (long, Unicode, with a picture,
// failed with the provider's reason, queued, sending, scheduled; costs per segment), and ten entries
// of the e-mail log over the given bookings and a test e-mail. Rows are keyed by column name for
// bulkInsert.
class MessagingDemoPlan {
public:
    static constexpr int kThreads = 8;

    // `parties` holds kThreads conversations; `tester` is the address the test e-mail went to.
    static MessagingDemoPlan make(telsim::SeededRandom& random, const QList<MessagingDemoParty>& parties,
                                  const QList<MessagingDemoBooking>& bookings, const QString& tester, const QDateTime& now);

    Json threads = Json::array();
    Json messages = Json::array();
    Json emailLogs = Json::array();

    static const QStringList& threadColumns();
    static const QStringList& messageColumns();
    static const QStringList& emailLogColumns();
};

}  // namespace zelmo::seed
