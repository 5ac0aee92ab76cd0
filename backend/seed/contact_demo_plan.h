#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zelmo::telsim {
class SeededRandom;
}

namespace zelmo::seed {

// The two demo agents who work contacts and leads, and the admin who uploads the lead lists.
struct LeadDemoStaff {
    QString agent;   // agent@zelmo.local, on its own line
    QString agent2;  // agent2@zelmo.local, on the shared line
    QString admin;
};

// The contacts of the contacts screen's demo: 60 people in every status, with tags, do-not-call
// entries, opt-outs, one without any number and several time zones, each with a timeline of notes,
// calls and text messages. Rows are keyed by column name for bulkInsert with the matching columns.
class ContactDemoPlan {
public:
    static constexpr int kContacts = 60;

    static ContactDemoPlan make(telsim::SeededRandom& random, const LeadDemoStaff& staff, const QDateTime& now);

    Json contacts = Json::array();
    Json notes = Json::array();
    Json calls = Json::array();
    Json messages = Json::array();
    // The contacts that have a number and are not on the do-not-call list, in plan order.
    QStringList callableIds;
    // Those on the do-not-call list.
    QStringList dncIds;

    static const QStringList& contactColumns();
    static const QStringList& noteColumns();
    static const QStringList& callColumns();
    static const QStringList& messageColumns();
};

}  // namespace zelmo::seed
