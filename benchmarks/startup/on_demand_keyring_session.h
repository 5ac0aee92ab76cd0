#pragma once

#include <sys/types.h>

#include <string>

// A session bus of its own, as a fresh desktop session has it: nothing has asked for the secret
// service yet, so the bus starts gnome-keyring on the first message to it, with an empty keyring
// folder. Everything lives in a temporary folder; the keyring ends with the bus.
class OnDemandKeyringSession {
public:
    OnDemandKeyringSession();
    ~OnDemandKeyringSession();
    OnDemandKeyringSession(const OnDemandKeyringSession&) = delete;
    OnDemandKeyringSession& operator=(const OnDemandKeyringSession&) = delete;

    bool isRunning() const { return m_ready; }
    // For DBUS_SESSION_BUS_ADDRESS.
    const std::string& address() const { return m_address; }

private:
    std::string m_folder;
    std::string m_address;
    pid_t m_bus = -1;
    bool m_ready = false;
};
