// The Numbers tab of the routing page with 2,000 voice numbers and 100 ring groups of made-up data,
// offscreen at 1280 x 800, no backend needed:
//   routing_bench
// Target (median): a new list of numbers painted < 250 ms after it arrives. A scroll step is printed
// for reference.
#include "bench_app.h"
#include "bench_figures.h"

#include "features/auth/application/session_controller.h"
#include "features/routing/application/routing_providers.h"
#include "features/routing/presentation/widgets/number_card_list.h"
#include "features/routing/presentation/widgets/number_card_model.h"
#include "features/routing/presentation/widgets/numbers_tab.h"

#include "state/override.h"
#include "state/provider_container.h"
#include "testing/event_loop.h"

#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

using namespace zelmo;
using namespace zelmo::bench;
using zelmo::testing::pumpUntil;

// Measures how long the routing page's NumbersTab takes to show a changed list of 2,000 numbers,
// and then how long scroll steps take. The tab gets its data from a provider container whose
// providers are overridden with generated values, so nothing is fetched. Each run swaps the list
// behind the numbers provider, invalidates the provider and pumps the event loop until the tab has
// put up new content. Two prepared lists alternate, so consecutive runs differ.
constexpr int kNumbers = 2000;
constexpr int kGroups = 100;
constexpr int kRuns = 15;

const char* const kTypes[] = {"ring_group", "user", "voicemail", "forward"};
const char* const kZones[] = {"America/New_York", "America/Chicago", "America/Los_Angeles", "Asia/Manila"};

std::vector<RingGroup> groups() {
    std::vector<RingGroup> list;
    for (int g = 0; g < kGroups; ++g) {
        Json members = Json::array();
        // Group sizes cycle from 0 to 5, so groups without members are drawn too: group 6 has none
        // and group 11 has five.
        for (int m = 0; m < g % 6; ++m) {
            members.push_back({{"id", "m" + std::to_string(g) + "-" + std::to_string(m)},
                               {"user_id", "u" + std::to_string(m)},
                               {"priority", m + 1},
                               {"profiles", {{"full_name", "Agent " + std::to_string(m)}}}});
        }
        list.push_back(RingGroup::fromMap({{"id", "g" + std::to_string(g)},
                                           {"name", "Group " + std::to_string(g)},
                                           {"strategy", g % 2 ? "sequential" : "simultaneous"},
                                           {"ring_group_members", members}}));
    }
    return list;
}

// `variant` changes a detail of every number, so each run brings a list that is really new.
std::vector<NumberRouting> numbers(int variant) {
    std::vector<NumberRouting> list;
    list.reserve(kNumbers);
    for (int n = 0; n < kNumbers; ++n) {
        Json hours = Json::array();
        // Opening hours cover days 1 up to n % 6: number 0 has none, number 3 has days 1 to 3, and
        // days 0 and 6 never occur.
        for (int day = 1; day <= n % 6; ++day) {
            hours.push_back({{"phone_number_id", "n" + std::to_string(n)}, {"day_of_week", day}});
        }
        char number[24];
        // Gives +12125550000 up to +12125551999, twelve characters and the terminator, which fits
        // the buffer.
        std::snprintf(number, sizeof number, "+1212%07d", 5550000 + n);
        // The ring timeout is the field that follows variant: number 4 has 20 + 5 * 4 = 40 with
        // variant 0 and 20 with variant 1. The two lists therefore differ in every number. The
        // optional fields are null at different intervals, so cards with many combinations of them
        // appear.
        list.push_back(NumberRouting::fromMap({{"id", "n" + std::to_string(n)},
                                               {"phone_number", number},
                                               {"caller_id_name", n % 3 ? Json(nullptr) : Json("Line " + std::to_string(n))},
                                               {"routing_type", kTypes[n % 4]},
                                               {"routing_target", "g" + std::to_string(n % kGroups)},
                                               {"forward_number", "+14155552671"},
                                               {"ring_timeout", 20 + 5 * ((n + variant) % 5)},
                                               {"timezone", kZones[n % 4]},
                                               {"after_hours_routing", n % 5 ? Json("voicemail") : Json(nullptr)},
                                               {"whisper_message", n % 7 ? Json(nullptr) : Json("Sales call")},
                                               {"business_hours", hours}}));
    }
    return list;
}

void numbersTab(BenchFigures& figures) {
    // Shared with the provider's lambda, which copies the list out each time it runs; assigning
    // through this pointer decides what the next read returns.
    auto current = std::make_shared<std::vector<NumberRouting>>();
    // Declared before the window, so the window and the tab inside it are destroyed while the
    // container still exists.
    state::ProviderContainer container({
        state::overrideWithValue(currentProfileProvider, std::optional<Profile>{}),
        state::overrideWithValue(ringGroupsProvider, groups()),
        state::overrideWithValue(routingAgentsProvider, std::vector<AgentChoice>{}),
        state::overrideWith(routableNumbersProvider,
                            [current](state::Ref&) -> QCoro::Task<std::vector<NumberRouting>> { co_return *current; }),
    });
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tab = new NumbersTab(container);
    layout->addWidget(tab);
    window.resize(1280, 800);
    window.show();
    // Lets the first content appear before the timing starts, so the tab's own construction is not
    // part of the first sample.
    pumpUntil([&] { return tab->content() != nullptr; }, 5000);
    frame();

    // Both lists are built here so that generating them stays outside the measured time.
    const std::vector<NumberRouting> lists[2] = {numbers(0), numbers(1)};
    std::vector<double> arrivals;
    for (int run = 0; run < kRuns; ++run) {
        *current = lists[run % 2];
        // Remembered because the arrival of the new list is recognised by the content widget being
        // a different one.
        QWidget* before = tab->content();
        const auto start = Steady::now();
        // Must follow the assignment to *current: the provider runs again after this and picks up
        // whatever the pointer then holds.
        container.invalidate(routableNumbersProvider);
        const bool shown = pumpUntil([&] { return tab->list() && tab->content() != before; }, 5000);
        frame();
        window.repaint();
        // A list that did not show within five seconds counts as 1e9 ms, so a failed run pushes
        // the figures up instead of dropping out of them.
        arrivals.push_back(shown ? msSince(start) : 1e9);
    }
    figures.add("2,000 numbers and 100 groups: list arrives -> cards painted", arrivals, 250);
    // There may be no list if the content never arrived; the scroll figure is then left out.
    if (NumberCardList* list = tab->list()) {
        std::printf("%d cards listed\n", list->cards()->rowCount());
        figures.add("  scroll step (three cards)", scrollSteps(*list, 150, 30));
    }
}

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    BenchFigures figures;
    numbersTab(figures);
    figures.print();
    return 0;
}
