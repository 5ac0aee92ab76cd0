// Messaging, offscreen: a 5,000-message conversation in the SMS centre, a search of the SMS history
// over 100,000 more messages, and sending through the gateway. The conversation runs without a
// backend; the rest needs one:
//   backend/run start DIR; source DIR/env; messaging_bench
// Targets (medians): the 5,000 messages from their first delivery to the newest bubbles painted
// < 200 ms; each later delivery with one newer message < 30 ms of UI-thread time, laying out that
// message alone; a history search keystroke to the filled table < 150 ms. Sending is reported
// without a target.
#include "bench_app.h"
#include "bench_backend.h"
#include "bench_figures.h"
#include "conversation_bench.h"
#include "history_search_bench.h"
#include "owner_sql.h"
#include "sending_bench.h"

#include <cstdio>

namespace {

constexpr const char* kProgram = "messaging_bench";

}  // namespace

int main(int argc, char** argv) {
    using namespace zelmo::bench;
    BenchApp app(argc, argv);
    const bool backend = BenchBackend::available(kProgram);
    BenchFigures figures;
    ConversationBench(backend).run(figures);
    if (!backend) {
        figures.print();
        std::printf("history search, send-sms, confirmation e-mail: skipped (no backend)\n");
        return 0;
    }
    OwnerSql sql(kProgram);
    if (!sql.ok()) {
        figures.print();
        std::printf("history search, send-sms, confirmation e-mail: skipped (no owner connection, ZELMO_BACKEND_DB)\n");
        return 0;
    }
    HistorySearchBench(sql).run(figures);
    {
        SendingBench sending(sql);
        sending.sms(figures);
        sending.email(figures);
    }
    figures.print();
    return 0;
}
