// The softphone's call set-up as the agent perceives it, against the running stack (`backend/run
// start`, then `source STATE/env`), with the real WebRTC and audio-player plug-ins and the overlay
// painted offscreen. Run under scripts/with-desktop-services. After a first (cold) call of the
// process, 30 outbound and 30 inbound calls; prints one table. Targets: Call pressed → ringback on
// the virtual speaker, median under 300 ms; invite → overlay painted, median under 60 ms.
#include "bench_app.h"
#include "bench_backend.h"
#include "stack_softphone.h"
#include "tone_tap.h"

#include "features/softphone/presentation/incoming_call_overlay.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "testing/event_loop.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace zelmo;
using zelmo::testing::pumpUntil;

// Places real calls through a signed-in softphone and notes on one shared clock when things become
// audible, visible or recorded. Bench joins the phone, an audio tap, a paint watcher and a window
// with the overlay; outbound() and inbound() each carry one call from silence to its end and add
// their time differences to a Figures. The first call of each kind goes to a separate Figures, and
// print() sets it beside the percentiles of the later ones. The clock must be started before the
// phone signs in, and every wait pumps the event loop, since the calls progress on it.
constexpr int kCalls = 30;
const QString kAgent = QStringLiteral("agent@zelmo.local");
// Olga Outbound: rings 1.5 s, then answers with the stand-in's tone.
const QString kOutbound = QStringLiteral("+12125550107");
const char* const kCaller = "+12125550108";
const char* const kAgentLine = "+12125550111";
// Speaker peak above which nextSound() counts something as heard. quiet() demands a fifth of it,
// 0.01, so a fading tone is well below this level before the next call starts.
constexpr double kAudible = 0.05;

// Notes when an incoming-call overlay first paints after `arm`.
class PaintWatch : public QObject {
public:
    // Filtering on the application object shows it the events of every widget, so the overlay need
    // not exist yet. The application must have been created first.
    explicit PaintWatch(const QElapsedTimer& clock) : m_clock(clock) { qApp->installEventFilter(this); }
    void arm() { painted.reset(); }
    std::optional<qint64> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The empty check keeps the first paint only; later repaints do not move the time until
        // arm() clears it.
        if (event->type() == QEvent::Paint && !painted && qobject_cast<IncomingCallOverlay*>(watched)) {
            painted = m_clock.elapsed();
        }
        // False lets the event go on to its receiver, so watching changes nothing.
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

struct Figures {
    std::map<std::string, std::vector<double>> samples;
    // A missing end is stored as -1 instead of being skipped, so print() can count it as missed
    // while percentile() leaves it out. From 1200 to 1450 gives 250.
    void add(const char* name, std::optional<qint64> from, std::optional<qint64> to) {
        samples[name].push_back(from && to ? static_cast<double>(*to - *from) : -1);
    }
};

class Bench {
public:
    Bench(const testing::StackSoftphone::Stack& stack)
        : tap(clock), phone(stack, AudioPlayerFactory([this] { return std::make_unique<AudioPlayerClient>(tap.appSide); })),
          paints(clock) {}

    bool start(const QString& email, const QString& password) {
        const QString failure = phone.signInAndRegister(email, password);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "softphone_bench: %s\n", qPrintable(failure));
            return false;
        }
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SoftphoneOverlay(*phone.container, new QLabel(QStringLiteral("Page"))));
        window.resize(1280, 800);
        window.show();
        // A condition that never holds turns pumpUntil into a plain 300 ms run of the event loop,
        // here to let the window settle.
        pumpUntil([] { return false; }, 300);
        return true;
    }

    // The first moment from now on that the virtual speaker plays something audible; none when
    // `over` holds first.
    std::optional<qint64> nextSound(int timeoutMs, const std::function<bool()>& over = [] { return false; }) {
        std::optional<qint64> heard;
        pumpUntil([&] {
            if (phone.speakerPeak() > kAudible) {
                heard = clock.elapsed();
            }
            // The peak is looked at before over(), so a sound noticed in the same check as the end
            // condition still counts.
            return heard.has_value() || over();
        }, timeoutMs);
        return heard;
    }
    bool answered() {
        const std::optional<ActiveCall> call = phone.state().call();
        return call && call->state() == ringlane::CallState::active;
    }
    // Waits until the speaker has been quiet for a while (a tone's tail, a call's last audio).
    void quiet() {
        // Any sound restarts the timer, so more than 150 ms of unbroken quiet is needed. After
        // five seconds it gives up without reporting, and the call goes ahead anyway.
        QElapsedTimer still;
        still.start();
        pumpUntil([&] {
            if (phone.speakerPeak() > kAudible / 5) {
                still.restart();
            }
            return still.elapsed() > 150;
        }, 5000);
    }

    void outbound(Figures& figures) {
        quiet();
        // Taken before dial(), because the coroutine already runs its first part inside that call.
        const std::optional<qint64> pressed = clock.elapsed();
        QCoro::Task<> dialling = phone.controller().dial(kOutbound);
        // Only a sound before the answer is the ringback; the far end's tone comes after it.
        const std::optional<qint64> ringback = nextSound(3000, [this] { return answered(); });
        // The call log id is read only after dialling has finished, as the row watched below is
        // found by it.
        pumpUntil([&] { return dialling.isReady(); }, 5000);
        const std::optional<ActiveCall> placed = phone.state().call();
        const QString logId = placed ? placed->callLogId().value_or(QString()) : QString();
        // The stream's callback writes to this by reference. It is declared before the stream, so
        // it is still there when the stream is destroyed.
        std::optional<qint64> closed;
        static const std::vector<std::string> settled{"completed", "busy", "no_answer", "failed", "canceled", "rejected"};
        supabase::StreamOptions options;
        options.table = QStringLiteral("call_logs");
        options.equals = std::make_pair(QStringLiteral("id"), supabase::FilterValue(logId));
        // Opened well before the hang-up, so the wait for the row to close does not include
        // setting up the subscription.
        const std::unique_ptr<supabase::TableStream> row = phone.backend->stream(
            std::move(options),
            [&](const Json& rows) {
                // Only the first update with a settled status sets the time; later updates of the
                // row leave it alone.
                if (!closed && rows.is_array() && !rows.empty() &&
                    std::ranges::count(settled, rows.front().value("status", std::string())) > 0) {
                    closed = clock.elapsed();
                }
            },
            [](std::exception_ptr) {});
        pumpUntil([this] { return answered(); }, 10000);
        pumpUntil([] { return false; }, 50);  // the ringback's stop goes out first
        // The reading is thrown away, so that nextSound() does not begin with what the ringback
        // left behind.
        phone.speakerPeak();
        const std::optional<qint64> farEnd = nextSound(5000);

        const std::optional<qint64> hungUp = clock.elapsed();
        QCoro::Task<> hangingUp = phone.controller().hangup();
        pumpUntil([&] { return closed.has_value(); }, 10000);
        // Comes after the wait for the row, so the finished call is cleared before the next one is
        // dialled.
        phone.controller().clearFinishedCall();
        figures.add("Call -> ringback audible", pressed, ringback);
        figures.add("Call -> far-end audio (incl. 1.5 s ring)", pressed, farEnd);
        figures.add("hang-up -> row closed (realtime)", hungUp, closed);
    }

    void inbound(Figures& figures) {
        quiet();
        // Both watchers are cleared before the call is placed; otherwise marks from the previous
        // call could be taken for this one.
        tap.arm();
        paints.arm();
        const Json placed = phone.control("POST", QStringLiteral("/inbound"),
                                          {{"from", kCaller}, {"to", kAgentLine}, {"credential_id", "cred-agent"}, {"media", false}});
        // Waiting for the sound first does not distort the paint figure: the event filter stamps
        // the paint when it happens, even during this wait.
        const std::optional<qint64> ring = nextSound(5000);
        pumpUntil([&] { return paints.painted.has_value(); }, 5000);
        figures.add("invite -> overlay painted", tap.firstCall(), paints.painted);
        figures.add("invite -> ring tone audible", tap.firstCall(), ring);
        // Ends the call from the caller's side, using the id that the request above returned.
        phone.control("POST", QStringLiteral("/hangup/") + QString::fromStdString(placed.value("callID", std::string())));
        pumpUntil([&] { return !phone.state().incoming(); }, 5000);
        pumpUntil([] { return false; }, 100);
    }

    // The order of these members matters. The tap and the paint watcher refer to the clock, the
    // phone's audio factory uses the tap, and the overlay in the window uses the phone's
    // container; destruction runs the other way, so the window goes first.
    QElapsedTimer clock;
    bench::ToneTap tap;
    testing::StackSoftphone phone;
    PaintWatch paints;
    QWidget window;
};

// Sorts its own copy and takes the nearest rank, with p from 0 to 1. For 30 values the median is
// index 0.5 * 29 + 0.5 = 15, the sixteenth smallest, and p90 is 26.6 cut to index 26. If every
// sample was missed it returns -1, which print() shows as a dash.
double percentile(std::vector<double> values, double p) {
    std::erase_if(values, [](double v) { return v < 0; });
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

void print(const Figures& first, const Figures& runs) {
    static const std::map<std::string, const char*> targets{{"Call -> ringback audible", "< 300"},
                                                            {"invite -> overlay painted", "< 60"}};
    std::printf("%-42s %8s %8s %8s %8s %8s %7s  (ms; %d calls after the first)\n", "", "first", "median", "p90", "min", "max",
                "target", kCalls);
    for (const auto& [name, values] : runs.samples) {
        const auto missed = std::ranges::count_if(values, [](double v) { return v < 0; });
        const auto target = targets.find(name);
        std::printf("%-42s", name.c_str());
        // at() throws for an unknown name, so first must hold every figure that runs holds; main()
        // ensures this by making one call of each kind into it.
        for (const double figure : {first.samples.at(name).front(), percentile(values, 0.5), percentile(values, 0.9),
                                    percentile(values, 0), percentile(values, 1)}) {
            figure < 0 ? std::printf(" %8s", "-") : std::printf(" %8.0f", figure);
        }
        std::printf(" %7s", target == targets.end() ? "" : target->second);
        if (missed > 0) {
            std::printf("  (%d missed)", static_cast<int>(missed));
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchApp app(argc, argv);
    QString problem;
    const auto stack = testing::StackSoftphone::Stack::fromEnvironment(&problem);
    const QString password = bench::BenchBackend::password(kAgent);
    if (!stack || password.isEmpty() || qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr, "softphone_bench: needs the running stack (source its env file; %s) and "
                             "scripts/with-desktop-services\n", qPrintable(problem));
        return 1;
    }
    // Built after the application object, which its window and event filter need.
    Bench bench(*stack);
    // Has to come before start(): times read from a timer that was never started mean nothing.
    bench.clock.start();
    if (!bench.start(kAgent, password)) {
        return 1;
    }
    Figures first;
    // Kept apart from the repeated calls, so the cost of a cold process shows in its own column
    // and not in the median.
    bench.outbound(first);
    bench.inbound(first);
    Figures runs;
    for (int i = 0; i < kCalls; ++i) {
        bench.outbound(runs);
    }
    for (int i = 0; i < kCalls; ++i) {
        bench.inbound(runs);
    }
    print(first, runs);
    return 0;
}
