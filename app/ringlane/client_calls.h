#pragma once

#include "ringlane/call_manager.h"

#include <QString>

#include <map>
#include <memory>

namespace zelmo::ringlane {

class Call;

// The telephony client's calls by id, the one it works on now, and the manager of the current and the
// held calls.
class ClientCalls {
public:
    std::shared_ptr<Call> find(const QString& callId) const;
    // Stores the call under its id; a call without an id is not stored.
    void store(const std::shared_ptr<Call>& call);
    // Lets go of the call: no longer stored, no longer the one worked on.
    void forget(const QString& callId);
    // The calls whose media is up or being recovered; held calls are not among them.
    std::map<QString, std::shared_ptr<Call>> active() const;

    const std::shared_ptr<Call>& current() const { return m_current; }
    void setCurrent(std::shared_ptr<Call> call) { m_current = std::move(call); }
    // No longer the one worked on, when it is.
    void releaseCurrent(const Call& call);

    CallManager& manager() { return m_manager; }

private:
    std::map<QString, std::shared_ptr<Call>> m_calls;
    std::shared_ptr<Call> m_current;
    CallManager m_manager;
};

}  // namespace zelmo::ringlane
