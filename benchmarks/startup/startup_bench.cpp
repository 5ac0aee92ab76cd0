// Start-up of the real program under X: time to the first shown frame, and memory once idle. Every
// start runs on a home folder of its own, as users meet the program: a new, empty one (a first-time
// user: no caches, no GStreamer plug-in registry yet) or one that a first start filled (every later
// start). Run it under scripts/with-desktop-services (it needs a display).
//
// Targets: first frame within 0.4 s of exec for a new user, 0.25 s for a second start, also when
// the keyring starts on demand; at most 50 MB resident once idle.
//
// ZELMO_STARTUP_PROGRAMS=A:B:... compares other builds of the program with this one: each
// iteration starts every program once, in turn, so a loaded machine weighs on all alike; the
// counters give each one's median (p0 is the first program, by default this build's).
#include "host_testing/x11_window_probe.h"
#include "on_demand_keyring_session.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The session of scripts/with-desktop-services, taken before any start changes the variable.
const std::string kDesktopSessionBus = getenv("DBUS_SESSION_BUS_ADDRESS") ? getenv("DBUS_SESSION_BUS_ADDRESS") : "";

std::vector<std::string> programs() {
    std::vector<std::string> out;
    std::istringstream list(getenv("ZELMO_STARTUP_PROGRAMS") ? getenv("ZELMO_STARTUP_PROGRAMS") : "");
    for (std::string program; std::getline(list, program, ':');) {
        if (!program.empty()) {
            out.push_back(program);
        }
    }
    if (out.empty()) {
        out.emplace_back(MARLINVOX_PATH);
    }
    return out;
}

// A user's home folder of its own, removed with it. Everything the program keeps per user (settings,
// caches, the plug-in registry) follows HOME once the XDG folders are not set apart.
class Profile {
public:
    Profile() {
        char pattern[] = "/tmp/zelmo-home.XXXXXX";
        if (mkdtemp(pattern)) {
            m_home = pattern;
        }
    }
    ~Profile() {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    const std::string& home() const { return m_home; }

private:
    std::string m_home;
};

// On the session bus at `busAddress` (none when empty), with `home` as the user's home.
pid_t startMarlinvox(const std::string& program, const std::string& busAddress, const std::string& home) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("HOME", home.c_str(), 1);
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        unsetenv(folder);
    }
    if (busAddress.empty()) {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
        setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
    }
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// A "Name:   N kB" field of a /proc file of `pid`, in megabytes.
double megabytesIn(pid_t pid, const std::string& file, const std::string& field) {
    std::ifstream lines("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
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

struct Start {
    double seconds = 0;
    double idleMegabytes = 0;
    // Resident pages shared with other processes counted by their share: the libraries' code weighs
    // less here than in the resident size.
    double idleProportionalMegabytes = 0;
};

// One start of `program` up to its first shown window, then idle for a while; none when no window
// showed.
std::optional<Start> startOnce(const std::string& program, const std::string& busAddress, const std::string& home) {
    zelmo::host::testing::X11WindowProbe probe;
    const auto started = Clock::now();
    const pid_t pid = startMarlinvox(program, busAddress, home);
    const auto window = probe.waitForMappedWindow("Zelmo Call Center", pid, std::chrono::seconds(10));
    const auto shown = Clock::now();
    if (pid < 0 || !window) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return std::nullopt;
    }
    // Idle: whatever starts after the first frame (the media stack among it) has settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    Start out{std::chrono::duration<double>(shown - started).count(), megabytesIn(pid, "status", "VmRSS"),
              megabytesIn(pid, "smaps_rollup", "Pss")};
    finish(probe, *window, pid);
    return out;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

enum class Scenario { NewProfile, SecondStart, NewProfileKeyringOnDemand };

// Each iteration starts every program once, the first one's time being the iteration's: on a new
// profile, or on a profile that one untimed start of the same program has filled.
void measureStart(benchmark::State& state, Scenario scenario) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("needs DISPLAY: run under scripts/with-desktop-services");
        return;
    }
    const std::vector<std::string> candidates = programs();
    std::vector<std::vector<double>> seconds(candidates.size());
    std::vector<std::vector<double>> megabytes(candidates.size());
    std::vector<std::vector<double>> proportionalMegabytes(candidates.size());
    std::size_t round = 0;
    for (auto _ : state) {
        double first = 0;
        // Taking turns which program goes first keeps any after-effect of the previous start even.
        for (std::size_t turn = 0; turn < candidates.size(); ++turn) {
            const std::size_t index = (turn + round) % candidates.size();
            std::optional<OnDemandKeyringSession> session;
            if (scenario == Scenario::NewProfileKeyringOnDemand && !session.emplace().isRunning()) {
                state.SkipWithError("could not start a session bus (dbus-daemon)");
                return;
            }
            const std::string bus = session ? session->address() : kDesktopSessionBus;
            const Profile profile;
            if (scenario == Scenario::SecondStart && !startOnce(candidates[index], bus, profile.home())) {
                state.SkipWithError(("no window from " + candidates[index]).c_str());
                return;
            }
            const std::optional<Start> start = startOnce(candidates[index], bus, profile.home());
            if (!start) {
                state.SkipWithError(("no window from " + candidates[index]).c_str());
                return;
            }
            seconds[index].push_back(start->seconds);
            megabytes[index].push_back(start->idleMegabytes);
            proportionalMegabytes[index].push_back(start->idleProportionalMegabytes);
            if (index == 0) {
                first = start->seconds;
            }
        }
        ++round;
        state.SetIterationTime(first);
    }
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        const std::string name = "p" + std::to_string(index);
        state.counters[name + "_median_ms"] = median(seconds[index]) * 1000;
        state.counters[name + "_idle_rss_MB"] = median(megabytes[index]);
        state.counters[name + "_idle_pss_MB"] = median(proportionalMegabytes[index]);
    }
}

void BM_StartToFirstFrameNewProfile(benchmark::State& state) { measureStart(state, Scenario::NewProfile); }
BENCHMARK(BM_StartToFirstFrameNewProfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_StartToFirstFrameSecondStart(benchmark::State& state) { measureStart(state, Scenario::SecondStart); }
BENCHMARK(BM_StartToFirstFrameSecondStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_StartToFirstFrameNewProfileKeyringOnDemand(benchmark::State& state) {
    measureStart(state, Scenario::NewProfileKeyringOnDemand);
}
BENCHMARK(BM_StartToFirstFrameNewProfileKeyringOnDemand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
