/*
 * Runs a private dbus-daemon for as long as the object lives. The constructor makes a temporary
 * folder, builds an environment pointing into it, spawns the daemon and waits for its socket. If
 * the folder or the spawn fails it returns early and the session stays not running; the destructor
 * undoes only the steps whose fields were set.
 */
#include "on_demand_keyring_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The environment without the variables `own` replaces, then `own`.
std::vector<std::string> environmentWith(const std::vector<std::string>& own) {
    std::vector<std::string> out;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const std::string& setting : own) {
            // Comparing with the "=" included matches whole names: an inherited XDG_DATA is not
            // dropped because of a setting for XDG_DATA_HOME.
            replaced = replaced || setting.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!replaced) {
            out.push_back(variable);
        }
    }
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

}  // namespace

OnDemandKeyringSession::OnDemandKeyringSession() {
    char pattern[] = "/tmp/zelmo-keyring-session.XXXXXX";
    if (!mkdtemp(pattern)) {
        return;
    }
    m_folder = pattern;
    const std::string data = m_folder + "/data";
    std::filesystem::create_directory(data);
    const std::string socket = m_folder + "/bus";
    m_address = "unix:path=" + socket;

    // The activated keyring inherits the bus's environment: its runtime and data folders are ours.
    std::vector<std::string> environment =
        environmentWith({"XDG_RUNTIME_DIR=" + m_folder, "XDG_DATA_HOME=" + data, "DBUS_SESSION_BUS_ADDRESS=" + m_address});
    // These pointers refer to the strings in `environment`, which must stay unchanged until the
    // spawn. The closing null ends the list.
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string addressArgument = "--address=" + m_address;
    // With --nofork the daemon stays our direct child, so the spawned pid is the one to signal and
    // wait for.
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"), const_cast<char*>("--nofork"),
                    const_cast<char*>("--nopidfile"), addressArgument.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool spawned = posix_spawnp(&pid, "dbus-daemon", &quiet, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    if (!spawned) {
        return;
    }
    m_bus = pid;
    // Polls for at most 500 × 10 ms, about 5 seconds. On a timeout `m_ready` stays false, but
    // `m_bus` is set, so the destructor still ends the daemon.
    for (int i = 0; i < 500 && !m_ready; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_ready = std::filesystem::exists(socket);
    }
}

OnDemandKeyringSession::~OnDemandKeyringSession() {
    if (m_bus > 0) {
        kill(m_bus, SIGTERM);
        // Collects the child and holds back the folder's removal until the daemon has exited.
        waitpid(m_bus, nullptr, 0);
    }
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}
