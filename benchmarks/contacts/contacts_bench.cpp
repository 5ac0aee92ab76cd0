// The contacts screen against a local backend holding 100,000 more contacts (see ListBenchBackend),
// signed in as the demo admin, offscreen, 1280 pixels wide (the table with the detail column):
//   backend/run start DIR; source DIR/env; contacts_bench
// Target (median): a search keystroke, the list and the tags read again and painted < 150 ms. The
// parts (the list's read, the tags' read) are printed for reference.
#include "bench_app.h"
#include "bench_figures.h"
#include "list_bench_backend.h"

#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/application/contacts_providers.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/presentation/contacts_screen.h"

#include "routing/route.h"
#include "routing/router.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

using namespace zelmo;
using namespace zelmo::bench;
using zelmo::testing::await;
using zelmo::testing::pumpUntil;

// The reads timed without the screen use this count; the keystrokes are counted by their own texts
// and rounds.
constexpr int kRuns = 15;

// An error counts as settled as well as data, so a failed read ends a wait instead of running it
// into its timeout.
template <typename T>
bool settled(const state::AsyncValue<T>& value) {
    return !value.isLoading() && !value.isRefreshing();
}

// Times keystrokes on the shown screen, then the two repository reads without it. A keystroke is
// simulated by writing the text to the filter notifier, so the search field's own key handling is
// not in the figures.
void search(ListBenchBackend& backend, BenchFigures& figures) {
    state::ProviderContainer& container = backend.container();
    auto page = [](const QString& path) {
        return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
    };
    routing::Router router(std::vector<routing::RouteNode>{page(QStringLiteral("/")), page(QStringLiteral("/contacts"))},
                           routing::RouterOptions{.initialLocation = QStringLiteral("/contacts")});
    // A keystroke is done when the list has settled on the new text and the tags have settled after it.
    bool listDone = false;
    // The callbacks below write to these variables by reference, so they are declared before the
    // subscriptions and outlive them.
    bool tagsDone = false;
    std::size_t listed = 0;
    const state::ProviderSubscription contacts = container.listen(
        contactsProvider, [&](const state::AsyncValue<std::vector<Contact>>& value) {
            // Loads in progress leave both variables alone; an error settles the list with a count
            // of 0.
            if (settled(value)) {
                listDone = true;
                listed = value.hasValue() ? value.valueOrNull()->size() : 0;
            }
        });
    const state::ProviderSubscription tags = container.listen(contactTagsProvider, [&](const state::AsyncValue<QStringList>& value) {
        // Assigned on every change, not just set: tags that settle before the list leave it false,
        // and a tags load that starts later puts it back to false. It stays true only when the
        // tags' latest state is settled and follows a settled list.
        tagsDone = listDone && settled(value);
    });

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout hands the screen to the window, which deletes it. The window is declared after
    // the router, so the screen is gone before the router it refers to.
    layout->addWidget(new ContactsScreen(container, router));
    window.resize(1280, 800);
    window.show();
    // The first load has to end before any timing, or its answers could be taken for those of the
    // first keystroke.
    pumpUntil([&] { return listDone && tagsDone; }, 20000);
    frame();

    const auto keystroke = [&](const QString& text) {
        // Both flags are cleared before the filter changes; clearing them afterwards could wipe
        // out an answer already reported.
        listDone = false;
        tagsDone = false;
        const auto start = Steady::now();
        container.notifier(contactFilterProvider).setSearch(text);
        const bool done = pumpUntil([&] { return listDone && tagsDone; }, 10000);
        frame();
        // Paints at once, inside the measured time, rather than leaving the paint to a later pass
        // of the event loop.
        window.repaint();
        // A wait that times out after 10 s is entered as 1e9 ms, so it can't pass for a quick
        // answer.
        return done ? msSince(start) : 1e9;
    };
    // Each text differs from the one before it, also across the lists and rounds, so every
    // keystroke really changes the filter. Two rounds give 18 samples for names, 12 for digits and
    // 10 for the rest.
    const QStringList typed{QStringLiteral("H"),       QStringLiteral("Ha"),        QStringLiteral("Han"),
                            QStringLiteral("Hana"),    QStringLiteral("Hana "),     QStringLiteral("Hana Q"),
                            QStringLiteral("Hana Qu"), QStringLiteral("Hana Quin"), QStringLiteral("Hana Quinn")};
    const QStringList digits{QStringLiteral("44"), QStringLiteral("447"), QStringLiteral("4472"), QStringLiteral("44720"),
                             QStringLiteral("447200"), QStringLiteral("4472003")};
    const QStringList others{QStringLiteral("Comp"), QStringLiteral("Company 99"), QStringLiteral("person77"),
                             QStringLiteral("person777@")};
    std::vector<double> names;
    std::vector<double> numbers;
    std::vector<double> rest;
    std::size_t widest = 0;
    for (int round = 0; round < 2; ++round) {
        for (const QString& text : typed) {
            names.push_back(keystroke(text));
            // Only the name searches count towards the widest list; the cleared search, which
            // filters nothing by text, is left out of it.
            widest = std::max(widest, listed);
        }
        for (const QString& text : digits) {
            numbers.push_back(keystroke(text));
        }
        for (const QString& text : others) {
            rest.push_back(keystroke(text));
        }
        // Clearing the text also puts the filter back for the next round, so that its "H" again
        // starts from an empty search.
        rest.push_back(keystroke(QString()));
    }
    figures.add("search keystroke, a name (\"Hana Quinn\" typed), list + tags", names, 150);
    figures.add("search keystroke, digits (\"4472003\" typed), list + tags", numbers, 150);
    figures.add("search keystroke, company / e-mail / cleared, list + tags", rest, 150);
    std::printf("up to %zu contacts listed per keystroke\n", widest);

    // Where a keystroke goes: the two reads alone.
    const ContactRepository repository(&backend.client());
    std::vector<double> lists;
    std::vector<double> tagReads;
    for (int i = 0; i < kRuns; ++i) {
        ContactFilter filter;
        // The searches alternate within one figure: of 15 runs, the 8 even ones look for "4472"
        // and the 7 odd ones for "Hana".
        filter.search = i % 2 ? QStringLiteral("Hana") : QStringLiteral("4472");
        auto start = Steady::now();
        // Waits for the answer before the tags are asked for, so each read is timed with the other
        // one not running.
        await(repository.list(filter));
        lists.push_back(msSince(start));
        start = Steady::now();
        await(repository.tags());
        tagReads.push_back(msSince(start));
    }
    figures.add("  of which: the list's read (\"Hana\" / \"4472\")", lists);
    figures.add("  of which: the tags' read", tagReads);
}

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    ListBenchBackend backend("contacts_bench");
    if (!backend.start()) {
        return 1;
    }
    BenchFigures figures;
    search(backend, figures);
    figures.print();
    return 0;
}
