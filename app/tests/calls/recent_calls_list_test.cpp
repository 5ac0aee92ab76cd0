/*
 * Checks the recent calls list of the phone-style home in two parts: the static rules that decide
 * whether a call is missed and what its subtitle says, and a live widget fed through an overridden
 * provider. The widget test is one sequence in which each step starts from the rows, filter and
 * feed the previous one left, so the order of its steps matters.
 */
#include "../widgets/ui_shot.h"

#include "base/manual_clock.h"
#include "core/theme/app_theme.h"
#include "core/errors/app_failure.h"
#include "features/softphone/presentation/mobile_recent_calls_provider.h"
#include "features/softphone/presentation/widgets/mobile_recent_calls_list.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/plain_label.h"

#include "state/override.h"
#include "state/provider_container.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>

#include <optional>

namespace zelmo {
namespace {

// The manual clock starts at this moment too, so ages shown in the list don't depend on when the
// test runs.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC);

// Both ends get the same number, so the expected text is the same for either direction. The call
// starts 300 seconds before kNow, at 13:55, which the list shows as "5m ago".
CallLog callOf(const char* id, const char* direction, CallStatus status, const char* number = "+12125550100") {
    CallLog call;
    call.id = QString::fromLatin1(id);
    call.direction = QString::fromLatin1(direction);
    call.status = status;
    call.fromNumber = call.toNumber = QString::fromLatin1(number);
    call.startedAt = kNow.addSecs(-300);
    return call;
}

// Missed means inbound with one of the five unanswered endings; voicemail doesn't count, nor does
// an outbound call nobody picked up. The direction gives the wording only for completed calls:
// outbound noAnswer still reads "No answer".
TEST(RecentCalls, MissedRuleAndSubtitle) {
    const struct {
        const char* direction;
        CallStatus status;
        bool missed;
        const char* kind;
    } cases[] = {
        {"inbound", CallStatus::noAnswer, true, "No answer"},
        {"inbound", CallStatus::busy, true, "Busy"},
        {"inbound", CallStatus::canceled, true, "Cancelled"},
        {"inbound", CallStatus::failed, true, "Failed"},
        {"inbound", CallStatus::rejected, true, "Rejected"},
        {"inbound", CallStatus::voicemail, false, "Voicemail"},
        {"inbound", CallStatus::completed, false, "Incoming"},
        {"outbound", CallStatus::completed, false, "Outgoing"},
        {"outbound", CallStatus::noAnswer, false, "No answer"},
        {"inbound", CallStatus::answered, false, "On call"},
    };
    for (const auto& c : cases) {
        const CallLog call = callOf("c", c.direction, c.status);
        SCOPED_TRACE(std::string(c.direction) + " " + c.status.wire().toStdString());
        EXPECT_EQ(MobileRecentCallsList::isMissed(call), c.missed);
        EXPECT_EQ(MobileRecentCallsList::subtitle(call),
                  QString::fromLatin1(c.kind) + QStringLiteral("  \u00B7  (212) 555-0100"));
    }
}

// The list as the phone-style home shows it, fed by hand: spinner, rows, the missed filter, the
// empty texts and the failure text.
TEST(RecentCalls, ListFollowsTheFeed) {
    ManualClock clock(kNow);
    // Empty until the provider is first built and hands over its sink; the ASSERT_TRUE(feed) below
    // stops the test before an empty optional is used.
    std::optional<state::StreamSink<std::vector<CallLog>>> feed;
    state::ProviderContainer container({
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWith(detail::mobileRecentCallsProvider,
                            [&](state::Ref&, state::StreamSink<std::vector<CallLog>> sink) { feed.emplace(sink); }),
    });
    std::vector<QString> tapped;
    MobileRecentCallsList list(container, [&](const CallLog& call) { tapped.push_back(call.id); });
    list.resize(360, 600);
    list.show();
    EXPECT_FALSE(list.message()->isVisible()) << "loading shows the spinner";
    ASSERT_TRUE(feed);

    CallLog named = callOf("out", "outbound", CallStatus::completed, "+12125550111");
    named.contactName = QStringLiteral("Ada Lovelace-Byron of a rather long name");
    // The rows keep the order of the feed, so index 1 is the missed call. It has no contact name,
    // and its accessible name is therefore the raw number.
    feed->add({callOf("voicemail", "inbound", CallStatus::voicemail), callOf("missed", "inbound", CallStatus::noAnswer),
               named});
    ASSERT_EQ(list.rows().size(), 3);
    EXPECT_FALSE(list.message()->isVisible());
    EXPECT_EQ(list.rows()[1]->accessibleName(), QStringLiteral("+12125550100"));
    list.rows()[1]->click();
    EXPECT_EQ(tapped, std::vector<QString>{QStringLiteral("missed")});
    EXPECT_FALSE(list.rows()[0]->findChildren<QLabel*>().isEmpty());
    // The age may be in whichever label of the row, so all of them are searched for it.
    bool showsAge = false;
    for (const QLabel* label : list.rows()[0]->findChildren<QLabel*>()) {
        showsAge = showsAge || label->text() == QStringLiteral("5m ago");
    }
    EXPECT_TRUE(showsAge);

    AppTheme::light().applyTo(*qApp);
    EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
    zelmo::test::saveUiShot(&list, QString::fromUtf8(ZELMO_UI_SHOTS_DIR), QStringLiteral("phone_recent_calls"));

    // The filter works on the list already delivered: three rows shrink to one without a new feed
    // event.
    list.setMissedOnly(true);
    ASSERT_EQ(list.rows().size(), 1);
    list.rows()[0]->click();
    EXPECT_EQ(tapped.back(), QStringLiteral("missed"));

    // The filter stays on for later lists, so a lone voicemail leaves no rows. The empty text
    // depends on the filter, and switching it off brings the voicemail row back.
    feed->add({callOf("voicemail", "inbound", CallStatus::voicemail)});
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_EQ(list.message()->text(), QStringLiteral("No missed calls"));
    list.setMissedOnly(false);
    EXPECT_EQ(list.rows().size(), 1);
    feed->add({});
    EXPECT_EQ(list.message()->text(), QStringLiteral("No recent calls"));
    EXPECT_TRUE(list.message()->isVisible());

    // The failure's own text, "Network down", is not shown; the list puts its fixed sentence in
    // its place.
    feed->addError(std::make_exception_ptr(AppFailure(QStringLiteral("Network down"))));
    EXPECT_EQ(list.message()->text(), QStringLiteral("Call history is unavailable."));
    EXPECT_TRUE(list.rows().isEmpty());
}

}  // namespace
}  // namespace zelmo
