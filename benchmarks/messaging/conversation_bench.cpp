/*
 * Times how long a conversation takes to appear when its messages arrive on an in-memory stream.
 * The message provider of each bench thread is overridden to hand over its sink, and pushing a
 * list into that sink stands for a delivery. Ten threads get a full first delivery, then the last
 * one, left open, gets thirty more that grow by one message each. A sample runs from raw rows to a
 * forced repaint and goes to the figures beside its row-reading share, while bubble layouts and
 * model resets are counted and printed.
 */
#include "conversation_bench.h"

#include "bench_backend.h"
#include "bench_session.h"

#include "core/data/row_reader.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/presentation/bubble_delegate.h"
#include "features/sms/presentation/conversation_pane.h"
#include "features/sms/presentation/message_list_model.h"
#include "features/sms/presentation/sms_center_screen.h"
#include "shared/providers/supabase_client_provider.h"

#include "base/json.h"
#include "routing/route.h"
#include "routing/router.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "state/stream_sink.h"

#include <QDateTime>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelmo::bench {
namespace {

constexpr int kMessages = 5000;
constexpr int kRuns = 10;
constexpr int kEmissions = 30;

QString threadId(int run) { return QStringLiteral("bench-conversation-%1").arg(run); }

// A message row as the backend's stream sends it, `minutesAgo` before now.
Json messageRow(int n, int minutesAgo) {
    // Every third number is inbound: 4998 comes from the contact, 5000 from the company. The two
    // phone numbers swap sides with the direction.
    const bool inbound = n % 3 == 0;
    const char* company = "+12125550111";
    const char* contact = "+14155552671";
    return {{"id", "bench-message-" + std::to_string(n)},
            {"direction", inbound ? "inbound" : "outbound"},
            {"from_number", inbound ? contact : company},
            {"to_number", inbound ? company : contact},
            {"body", QStringLiteral("Message %1 about the appointment on Friday").arg(n).toStdString()},
            {"status", "delivered"},
            {"segments", 1},
            {"error_message", nullptr},
            {"created_at", QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo).toString(Qt::ISODate).toStdString()}};
}

// What the backend's stream does with each delivery before the screen sees it.
std::vector<SmsMessage> read(const Json& rows) {
    std::vector<SmsMessage> messages;
    messages.reserve(rows.size());
    for (const RowReader& row : RowReader::rows(rows, QStringLiteral("sms_logs"))) {
        messages.push_back(SmsMessage::fromMap(row.json()));
    }
    return messages;
}

// The row of the bubble at the bottom of the view, just above its edge.
int bottomRow(const QListView* view) {
    // Where no item lies under the probe point, indexAt gives an invalid index whose row is -1, so
    // an empty view never matches an expected last row.
    return view->indexAt(view->viewport()->rect().bottomLeft() + QPoint(20, -30)).row();
}

}  // namespace

void ConversationBench::run(BenchFigures& figures) {
    const std::unique_ptr<supabase::SupabaseClient> backend = BenchBackend::client();
    // One conversation per run, so that each pane starts on a stream that has delivered nothing.
    std::map<QString, state::StreamSink<std::vector<SmsMessage>>> feeds;
    std::vector<state::Override> overrides{state::overrideWithValue(supabaseClientProvider, backend.get())};
    for (int i = 0; i < kRuns; ++i) {
        const QString thread = threadId(i);
        // The override delivers nothing itself; it only keeps the sink under its thread's id. If
        // the provider is built again, insert_or_assign replaces the old sink with the current
        // one.
        overrides.push_back(state::overrideWith(
            threadMessagesProvider(thread),
            [&feeds, thread](state::Ref&, state::StreamSink<std::vector<SmsMessage>> sink) { feeds.insert_or_assign(thread, sink); }));
    }
    // Declared after backend and feeds, which its overrides use by pointer and by reference, so
    // that it is destroyed before them.
    state::ProviderContainer container(std::move(overrides));
    if (m_withBackend && !signInAs(container, QString::fromLatin1(BenchBackend::kAdmin))) {
        std::fprintf(stderr, "conversation: the admin could not sign in; the screen's own reads fail\n");
    }
    // The routes build empty widgets because the screen under test is created directly below, not
    // by the router.
    auto page = [](const QString& path) {
        return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
    };
    routing::Router router(std::vector<routing::RouteNode>{page(QStringLiteral("/")), page(QStringLiteral("/sms"))},
                           routing::RouterOptions{.initialLocation = QStringLiteral("/sms")});
    QWidget window;
    auto* screen = new SmsCenterScreen(container, router, &window);
    showAlone(window, screen);
    auto& selected = container.notifier(SmsCenterScreen::_selectedThreadProvider);

    Json rows = Json::array();
    // Newest first: message 5000 is 5,000 minutes old and message 1 is 9,999, so the later
    // messages, added with age 0, are newer than all of these.
    for (int n = kMessages; n >= 1; --n) {
        rows.push_back(messageRow(n, 2 * kMessages - n));
    }

    std::vector<double> first;
    std::vector<double> firstReads;
    std::vector<double> firstLayouts;
    for (int i = 0; i < kRuns; ++i) {
        // The thread has to be selected and a frame run before the delivery: its sink is stored
        // only once the provider is built, and feeds.at throws for a missing key.
        selected.set(threadId(i));
        frame();
        ConversationPane* pane = screen->conversation();
        const int layoutsBefore = pane->delegate()->layoutsMade();
        const auto start = Steady::now();
        std::vector<SmsMessage> messages = read(rows);
        firstReads.push_back(msSince(start));
        feeds.at(threadId(i)).add(std::move(messages));
        const bool shown = frameUntil([&] { return bottomRow(pane->messageView()) == kMessages - 1; });
        // repaint paints at once instead of queueing an update, so the time taken after it
        // includes the painting.
        pane->messageView()->viewport()->repaint();
        // A wait that ends without the last row in place is recorded as 1e9 ms, which stands out
        // in the figures instead of passing for a fast run.
        first.push_back(shown ? msSince(start) : 1e9);
        firstLayouts.push_back(pane->delegate()->layoutsMade() - layoutsBefore);
    }
    figures.add("5,000 messages: first delivery to newest bubbles painted", first, 200);
    figures.add("  of which the rows read into messages", firstReads);

    // The last run's thread is still selected, so this pane already shows 5,000 messages and the
    // deliveries below go to that thread's sink.
    ConversationPane* pane = screen->conversation();
    int resets = 0;
    QObject::connect(pane->model(), &QAbstractItemModel::modelReset, pane, [&resets] { ++resets; });
    std::vector<double> later;
    std::vector<double> laterReads;
    std::vector<double> laterLayouts;
    for (int i = 1; i <= kEmissions; ++i) {
        // The new row goes to the front to keep the newest-first order, and the whole list is read
        // and delivered again. For i = 1 that is 5,001 messages, with 5000 as the expected bottom
        // row.
        rows.insert(rows.begin(), messageRow(kMessages + i, 0));
        const int count = kMessages + i;
        const int layoutsBefore = pane->delegate()->layoutsMade();
        const auto start = Steady::now();
        std::vector<SmsMessage> messages = read(rows);
        laterReads.push_back(msSince(start));
        feeds.at(threadId(kRuns - 1)).add(std::move(messages));
        const bool shown = frameUntil([&] { return bottomRow(pane->messageView()) == count - 1; });
        pane->messageView()->viewport()->repaint();
        later.push_back(shown ? msSince(start) : 1e9);
        laterLayouts.push_back(pane->delegate()->layoutsMade() - layoutsBefore);
    }
    figures.add("one newer message: delivery to painted (UI thread)", later, 30);
    figures.add("  of which the 5,000+ rows read into messages", laterReads);
    // The maximum is printed beside the median because a single delivery that lays out many
    // bubbles again would not show in the median.
    std::printf("conversation: bubbles laid out, first delivery %.0f (median), each newer message %.0f (median) "
                "and %.0f at most; model resets %d\n",
                median(firstLayouts), median(laterLayouts), *std::ranges::max_element(laterLayouts), resets);
}

}  // namespace zelmo::bench
