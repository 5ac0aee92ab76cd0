// A list whose rows span days shows each row's date, not only its clock time: "7:05 AM" on every row
// of a list going back weeks says nothing about when.
#include "screen_fixture.h"

#include "core/utils/formatters/fmt.h"
#include "features/attendance/domain/attendance_record.h"
#include "features/attendance/presentation/attendance_rows.h"
#include "features/calls/domain/call_log.h"
#include "features/calls/presentation/call_history_table.h"
#include "features/client_sheet/presentation/zelmo_sheet_search_dialog.h"
#include "features/sms/domain/sms_message.h"
#include "features/sms/presentation/bubble_delegate.h"
#include "features/sms/presentation/sms_history_table.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"

#include "testing/await.h"

#include <QLineEdit>
#include <QUrlQuery>

#include <functional>

using namespace zelmo;

namespace {

// The fixture signs in with this id and the attendance session below carries it as user_id, so
// that session belongs to the signed-in user.
const QString kOwnId = QStringLiteral("00000000-0000-0000-0000-00000000a001");

// Takes both texts of each cell, main then secondary, so a date counts wherever in the row it is
// painted.
QStringList cellTexts(const DataRow& row) {
    QStringList texts;
    for (const DataCell& cell : row.cells) {
        texts << cell.text << cell.secondary;
    }
    return texts;
}

class ListDatesTest : public test::ScreenFixture {
protected:
    ListDatesTest() : ScreenFixture(kOwnId) {
        // The handler is in place before the container starts and the user signs in, so reads that
        // either one triggers already get an answer. It uses past, which is set by then because
        // member initializers run before the constructor's body.
        transport->handler = [this](const supabase::HttpRequest& request) {
            if (request.url.path().endsWith(QLatin1String("/zelmo_clients"))) {
                // The day comes along only when the read asks for it.
                const QString select = QUrlQuery(request.url).queryItemValue(QStringLiteral("select"), QUrl::FullyDecoded);
                Json row{{"id", "r-1"}, {"day_id", "d-1"}, {"first_name", "Ada"}, {"last_name", "Lovelace"}, {"status", "Booked"}};
                // Without the embedded day the row holds no date at all, so a search that forgets
                // to ask for it fails the test.
                if (select.contains(QLatin1String("zelmo_days("))) {
                    row["zelmo_days"] = {{"day_date", past.date().toString(Qt::ISODate).toStdString()}};
                }
                return supabase::test::jsonReply(200, Json::array({row}));
            }
            return supabase::test::jsonReply(200, Json::array());
        };
        startContainer({});
        signIn(AppRole::superAdmin);
    }

    // Adding days in local time keeps the clock time and moves only the date. Forty days is longer
    // than any month, so the month differs too: noon on 1 March becomes noon on 20 January in a
    // common year.
    const QDateTime past = clock.now().toLocalTime().addDays(-40);
};

TEST_F(ListDatesTest, EveryRowOfAListSpanningDaysShowsItsDate) {
    // The backend's stamps are in UTC, while the session's date below and the expected text use
    // the local day.
    const QString startedAt = past.toUTC().toString(Qt::ISODateWithMs);
    const Json call{{"id", "c-1"},           {"direction", "inbound"},     {"from_number", "+12125550101"},
                    {"to_number", "+12125550111"}, {"status", "completed"}, {"started_at", startedAt.toStdString()}};
    const Json session{{"id", "a-1"},
                       {"user_id", kOwnId.toStdString()},
                       {"date", past.date().toString(Qt::ISODate).toStdString()},
                       {"time_in", startedAt.toStdString()},
                       {"status", "present"},
                       {"profiles", {{"full_name", "Dana Demo"}, {"role", "agent"}}}};
    const Json text{{"id", "m-1"}, {"direction", "inbound"}, {"from_number", "+12125550101"}, {"to_number", "+12125550111"},
                    {"body", "See you then"}, {"status", "received"}, {"created_at", startedAt.toStdString()}};
    // Each case pairs a name for the failure message with a function that builds its list only
    // when the loop calls it.
    const struct {
        const char* list;
        std::function<QStringList()> firstRow;
    } cases[] = {
        {"call history",
         [&] {
             CallHistoryTable table(false, clock);
             table.setCalls({CallLog::fromMap(call, clock.now())}, clock.now());
             return cellTexts(table.table()->model()->row(0));
         }},
        {"call history with agents",
         [&] {
             CallHistoryTable table(true, clock);
             table.setCalls({CallLog::fromMap(call, clock.now())}, clock.now());
             return cellTexts(table.table()->model()->row(0));
         }},
        {"client sheet search across all days",
         [&] {
             ZelmoSheetSearchDialog dialog(*container);
             dialog.field()->setText(QStringLiteral("Ada"));
             // The search is asynchronous and reads the field, so the text is set first and the
             // result labels are read only after the await.
             zelmo::testing::await(dialog._search());
             return labelTexts(dialog.results());
         }},
        {"SMS history",
         [&] {
             SmsHistoryTable table(true, clock);
             table.setMessages({SmsMessage::fromMap(text, clock)});
             return cellTexts(table.table()->model()->row(0));
         }},
        {"SMS conversation", [&] { return QStringList{BubbleDelegate::stamp(SmsMessage::fromMap(text, clock))}; }},
        {"attendance monitor",
         [&] { return cellTexts(AttendanceRows::monitorRows({AttendanceRecord::fromMap(session)}, {}).at(0)); }},
        {"own attendance", [&] { return cellTexts(AttendanceRows::historyRows({AttendanceRecord::fromMap(session)}, clock.now()).at(0)); }},
    };
    // The expected text comes from the shared formatter, so the test checks that the date is
    // there, not how it is spelled.
    const QString date = Fmt::date(past);
    for (const auto& c : cases) {
        const QStringList texts = c.firstRow();
        // The separator keeps two neighbouring cells from forming a date together. A failed
        // expectation does not stop the loop, so the remaining lists are still checked.
        EXPECT_TRUE(texts.join(u'|').contains(date)) << c.list << ": " << texts.join(u'|').toStdString();
    }
}

}  // namespace
