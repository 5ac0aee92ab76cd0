#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zelmo::telsim {
class SeededRandom;
}

namespace zelmo::seed {

// The people the client sheet's demo names: agents on the rows, and who edited them.
struct SheetDemoStaff {
    QStringList agents;   // the demo agents who can sign in
    QStringList editors;  // agents and admins
    QString admin;        // who added the years
};

// The client sheet's demo: two extra columns kept in the rows' extra data; this year and last year; the
// current month, the one before it and the current month of last year, each with a day per working day
// (Monday to Saturday, up to today); 60 rows on the latest days, two days of last month and two of last year,
// with row colours, cell highlights, spacer bands, typed numbers in several forms (one not dialable),
// and an edit history on every fourth row. Rows are keyed by column name for bulkInsert.
class SheetDemoPlan {
public:
    static SheetDemoPlan make(telsim::SeededRandom& random, const SheetDemoStaff& staff, const QDateTime& now);

    Json columns = Json::array();
    Json years = Json::array();
    Json months = Json::array();
    Json days = Json::array();
    Json rows = Json::array();
    Json history = Json::array();

    static const QStringList& columnColumns();
    static const QStringList& yearColumns();
    static const QStringList& monthColumns();
    static const QStringList& dayColumns();
    static const QStringList& rowColumns();
    static const QStringList& historyColumns();
};

}  // namespace zelmo::seed
