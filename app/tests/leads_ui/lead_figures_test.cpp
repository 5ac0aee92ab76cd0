/*
 * Checks the lead figures twice: first as captions worked out from plain lists of leads, then as
 * the cards the open leads page draws from them. The first half needs no window, since it builds
 * leads from statuses and compares the three captions. The second half sets the rows the fake
 * server returns, opens the page as an agent, then signs in as an admin and expects the cards to
 * change to that role's face.
 */
#include "leads_ui_fixture.h"

#include "features/leads/presentation/lead_figures.h"
#include "features/leads/presentation/leads_screen.h"
#include "shared/widgets/stat_card_row.h"

using namespace zelmo;
using test::LeadRow;

namespace {

// Each status becomes a lead with ids "1", "2" and so on. The lead is parsed from row JSON, so it
// goes through the same mapping as a served row.
std::vector<Lead> leadsWith(std::initializer_list<const char*> statuses) {
    std::vector<Lead> leads;
    int n = 0;
    for (const char* status : statuses) {
        leads.push_back(Lead::fromMap(LeadRow{.id = QString::number(++n), .status = QString::fromLatin1(status)}.toJson()));
    }
    return leads;
}

TEST(LeadFiguresTest, CaptionsFollowTheListedLeads) {
    const struct {
        const char* name;
        std::vector<Lead> leads;
        std::optional<QString> consumed;
        std::optional<QString> ofWorked;
        QString remaining;
    } cases[] = {
        {"three of four worked, one booked", leadsWith({"new", "called", "no_answer", "booked"}), "75% consumed",
         "33% of worked", "1 remaining"},
        {"nothing worked", leadsWith({"new", "new"}), "0% consumed", std::nullopt, "2 remaining"},
        {"no leads", {}, std::nullopt, std::nullopt, "0 remaining"},
        {"two of three rounds up", leadsWith({"booked", "booked", "new"}), "67% consumed", "100% of worked", "1 remaining"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An expected nullopt means no caption at all, which differs from "0% consumed": two new
        // leads give 0%, while an empty list has nothing to take a share of.
        const LeadFigures figures = LeadFigures::of(c.leads, QDateTime::currentDateTimeUtc());
        EXPECT_EQ(figures.consumedCaption(), c.consumed);
        EXPECT_EQ(figures.bookedCaption(), c.ofWorked);
        EXPECT_EQ(figures.remainingCaption(), c.remaining);
    }
}

class LeadFiguresScreenTest : public test::LeadsUiFixture {};

TEST_F(LeadFiguresScreenTest, EachFaceShowsItsCards) {
    const QDateTime now = clock.now();
    // l1 keeps the row's default status and counts as not worked, so four of five are worked: 80%
    // consumed, and one booking in four gives 25%.
    leadRows = Json::array({
        LeadRow{.id = QStringLiteral("l1")}.toJson(),
        LeadRow{.id = QStringLiteral("l2"), .status = QStringLiteral("called"), .callbackAt = now.addSecs(-60)}.toJson(),
        LeadRow{.id = QStringLiteral("l3"), .status = QStringLiteral("callback"), .callbackAt = now.addSecs(3600)}.toJson(),
        LeadRow{.id = QStringLiteral("l4"), .status = QStringLiteral("booked"), .callbackAt = now.addSecs(-3600)}.toJson(),
        LeadRow{.id = QStringLiteral("l5"), .status = QStringLiteral("callback"), .callbackAt = now.addSecs(-60)}.toJson(),
    });
    batchRows = Json::array({Json{{"id", "b1"}, {"name", "March list"}}, Json{{"id", "b2"}, {"name", "April list"}}});

    open();
    auto* cards = qobject_cast<StatCardRow*>(screen->figures());
    ASSERT_NE(cards, nullptr);
    // Only the lead still waiting for its callback, past its time, is due: one an hour ahead is not,
    // nor are those since called or booked whose old callback time has passed.
    EXPECT_EQ(statTexts(cards), (QStringList{"ASSIGNED|5", "WORKED|4|1 remaining", "BOOKED|1", "CALLBACKS DUE|1"}));

    signIn(AppRole::admin);
    const QStringList supervisor{"TOTAL LEADS|5", "WORKED|4|80% consumed", "BOOKED|1|25% of worked", "BATCHES|2"};
    // The cards are looked up again on each poll because the page may replace them for the new
    // role; until then the cast can give null or the agent's texts.
    EXPECT_TRUE(waitFor([&] {
        auto* shown = qobject_cast<StatCardRow*>(screen->figures());
        return shown && statTexts(shown) == supervisor;
    }));
}

}  // namespace
