// Targets: first frame within 0.6 s of the program starting (0.4 s when the keyring starts on
// demand); under 120 MB resident once idle.
#include "host_testing/x11_window_probe.h"
#include "on_demand_keyring_session.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The session of scripts/with-desktop-services, taken before any start changes the variable.
const std::string kDesktopSessionBus = getenv("DBUS_SESSION_BUS_ADDRESS") ? getenv("DBUS_SESSION_BUS_ADDRESS") : "";

// On the session bus at `busAddress` (none when empty).
pid_t startMarlinvox(const std::string& busAddress) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (busAddress.empty()) {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
        setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
    }
    char* argv[] = {const_cast<char*>(MARLINVOX_PATH), nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, MARLINVOX_PATH, nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

double residentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// Closes the window like a user would and collects the program.
void finish(zelmo::host::testing::X11WindowProbe& probe, std::uint32_t window, pid_t pid) {
    probe.requestClose(window);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Times exec to the first shown window: on the session of scripts/with-desktop-services, whose
// keyring runs unlocked, or, `onDemand`, each start on a fresh session bus whose keyring starts when
// first asked.
void measureStart(benchmark::State& state, bool onDemand) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("needs DISPLAY: run under scripts/with-desktop-services");
        return;
    }
    double idleMegabytes = 0;
    for (auto _ : state) {
        std::optional<OnDemandKeyringSession> session;
        if (onDemand && !session.emplace().isRunning()) {
            state.SkipWithError("could not start a session bus (dbus-daemon)");
            break;
        }
        zelmo::host::testing::X11WindowProbe probe;
        const auto started = Clock::now();
        const pid_t pid = startMarlinvox(session ? session->address() : kDesktopSessionBus);
        const auto window = probe.waitForMappedWindow("Zelmo Call Center", pid, std::chrono::seconds(10));
        const auto shown = Clock::now();
        if (pid < 0 || !window) {
            state.SkipWithError("marlinvox showed no window");
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - started).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // idle
        idleMegabytes = std::max(idleMegabytes, residentMegabytes(pid));
        finish(probe, *window, pid);
    }
    state.counters["idle_rss_MB"] = idleMegabytes;
}

void BM_StartToFirstFrame(benchmark::State& state) { measureStart(state, false); }
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartToFirstFrameKeyringOnDemand(benchmark::State& state) { measureStart(state, true); }
BENCHMARK(BM_StartToFirstFrameKeyringOnDemand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
