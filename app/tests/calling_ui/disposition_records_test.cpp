/*
 * Checks how outcome and callback rows become values, and which requests the repository sends. The
 * first two tests feed JSON rows straight to fromMap. The fixture tests run DispositionRepository
 * over a client whose transport is a fake: its handler answers with status 200 and whatever
 * `reply` holds at that moment, and the recorded requests are then inspected by index. A test
 * therefore sets `reply` before a call that needs a new answer, and the index follows the order of
 * the calls.
 */
#include "../../../libs/supabase/tests/fake_transport.h"

#include "core/errors/app_failure.h"
#include "features/softphone/data/disposition_repository.h"

#include "base/manual_clock.h"
#include "supabase/supabase_client.h"
#include "testing/await.h"

#include <QCoroTask>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

using zelmo::testing::await;

TEST(CallDispositionTest, ColourTextAndDoNotCallLabels) {
    struct Case {
        std::optional<const char*> color;
        QRgb expected;
    };
    // Six digits get full alpha, and eight are read alpha first, so "#80112233" is half
    // transparent. "#123" is not expanded as in CSS: it is read as the plain number 0x123 with
    // zero alpha. Null, a colour name and empty text fall back to 0xFF94A3B8.
    for (const Case c : {Case{std::nullopt, 0xFF94A3B8}, Case{"#64748B", 0xFF64748B}, Case{"#80112233", 0x80112233},
                         Case{"#123", 0x00000123}, Case{"blue", 0xFF94A3B8}, Case{"", 0xFF94A3B8}}) {
        Json row{{"id", "d"}, {"label", "x"}};
        if (c.color) {
            row["color"] = *c.color;
        }
        EXPECT_EQ(CallDisposition::fromMap(row).color().rgba(), c.expected) << c.color.value_or("null");
    }
    // The phrase counts in upper or lower case and anywhere in the label.
    for (const auto& [label, dnc] : {std::pair{"Do Not Call", true}, std::pair{"customer said DO NOT CALL again", true},
                                     std::pair{"Call back", false}, std::pair{"", false}}) {
        EXPECT_EQ((CallDisposition{QStringLiteral("d"), QString::fromUtf8(label)}.isDnc()), dnc) << label;
    }
    EXPECT_EQ(CallDisposition::fromMap(Json{{"id", "d"}, {"label", nullptr}}).label, QString());
    // A null label reads as empty text, but a row without an id is refused.
    EXPECT_THROW(CallDisposition::fromMap(Json{{"label", "x"}}), std::exception);
}

TEST(DueCallbackTest, ReadsTheContactWhenThereIsOne) {
    const DueCallback withContact = DueCallback::fromMap(Json{
        {"id", "c1"},
        {"scheduled_for", "2026-03-06T13:30:00+00:00"},
        {"notes", "Quote"},
        {"contact", {{"id", "p1"}, {"full_name", "Ada Answers"}, {"phone_primary", "+12125550101"}}}});
    // QDateTime equality compares instants, so this holds in whatever time zone the machine runs.
    EXPECT_EQ(withContact.scheduledFor, QDateTime(QDate(2026, 3, 6), QTime(13, 30), Qt::UTC).toLocalTime());
    EXPECT_EQ(withContact.contactName, QStringLiteral("Ada Answers"));
    EXPECT_EQ(withContact.contactPhone, QStringLiteral("+12125550101"));
    const DueCallback orphan =
        DueCallback::fromMap(Json{{"id", "c2"}, {"scheduled_for", "2026-03-06T13:30:00Z"}, {"contact", nullptr}});
    EXPECT_FALSE(orphan.contactName || orphan.contactPhone || orphan.contactId || orphan.notes);
    EXPECT_THROW(DueCallback::fromMap(Json{{"id", "c3"}, {"scheduled_for", "soon"}}), std::exception);
}

class DispositionRepositoryTest : public ::testing::Test {
protected:
    DispositionRepositoryTest()
        : transport(std::make_shared<supabase::test::FakeTransport>()),
          client(QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
                 supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr, .transport = transport}),
          repository(client, clock) {
        clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 15, 7, 250), Qt::UTC));
        // The lambda reads `reply` when a request arrives, not when it is installed, so tests can
        // change the answer between calls.
        transport->handler = [this](const supabase::HttpRequest&) { return supabase::test::jsonReply(200, reply); };
    }

    QString query(std::size_t index = 0) const { return supabase::test::decodedQuery(transport->requests.at(index)); }

    // Members are built in the order declared: the client takes the transport, and the repository
    // takes the client and the clock, so those must come first.
    ManualClock clock;
    std::shared_ptr<supabase::test::FakeTransport> transport;
    supabase::SupabaseClient client;
    DispositionRepository repository;
    Json reply = Json::array();
};

TEST_F(DispositionRepositoryTest, QueriesAskForActiveOutcomesHighestSortOrderFirstAndEveryPendingCallbackSoonestFirst) {
    reply = Json::array({{{"id", "d1"}, {"label", "Interested"}, {"color", "#15803D"}, {"sort_order", 2}}});
    EXPECT_EQ(await(repository.list()).size(), 1u);
    EXPECT_TRUE(transport->requests[0].url.path().endsWith(QStringLiteral("/call_dispositions")));
    EXPECT_TRUE(query().contains(QStringLiteral("is_active=eq.true")));
    EXPECT_TRUE(query().contains(QStringLiteral("order=sort_order.desc.nullslast")));

    reply = Json::array();
    await(repository.dueCallbacks());
    // Either spacing of the embedded select is accepted.
    EXPECT_TRUE(query(1).contains(QStringLiteral("contact:contacts(id,full_name,phone_primary)")) ||
                query(1).contains(QStringLiteral("contact:contacts(id, full_name, phone_primary)")));
    EXPECT_TRUE(query(1).contains(QStringLiteral("status=eq.pending")));
    EXPECT_TRUE(query(1).contains(QStringLiteral("order=scheduled_for.asc.nullslast")));

    // A row without scheduled_for cannot be parsed, and the repository must report that as an
    // AppFailure.
    reply = Json::array({{{"id", "bad"}}});
    EXPECT_THROW(await(repository.dueCallbacks()), AppFailure);
}

TEST_F(DispositionRepositoryTest, SaveWritesTheCallbackInUtcAndCompleteStampsNow) {
    reply = nullptr;
    // 15:30 on a clock at UTC+2 is 13:30 UTC.
    const QDateTime callback(QDate(2026, 3, 6), QTime(15, 30), QTimeZone(2 * 3600));
    await(repository.save(QStringLiteral("log-1"), {QStringLiteral("d"), QStringLiteral("Interested")}, std::nullopt,
                         callback, ContactStatus::archived));
    EXPECT_TRUE(transport->requests[0].url.path().endsWith(QStringLiteral("/rpc/save_call_disposition")));
    // The body is compared as text, so missing notes must be sent as an explicit null and not left
    // out.
    EXPECT_EQ(transport->requests[0].body.toStdString(),
              Json({{"p_call_log_id", "log-1"},
                    {"p_disposition", "Interested"},
                    {"p_notes", nullptr},
                    {"p_callback_at", "2026-03-06T13:30:00.000Z"},
                    {"p_contact_status", "archived"}})
                  .dump());

    await(repository.completeCallback(QStringLiteral("c1")));
    EXPECT_EQ(transport->requests[1].method, QByteArray("PATCH"));
    EXPECT_TRUE(query(1).contains(QStringLiteral("id=eq.c1")));
    // The 250 ms set on the fixture's clock must survive into the stamp, which shows that the time
    // comes from that clock.
    EXPECT_EQ(Json::parse(transport->requests[1].body.toStdString()),
              Json({{"status", "completed"}, {"completed_at", "2026-03-05T09:15:07.250Z"}}));
}

}  // namespace
