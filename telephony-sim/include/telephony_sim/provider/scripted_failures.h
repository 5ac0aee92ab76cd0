#pragma once

#include <QString>

#include <chrono>
#include <deque>
#include <map>
#include <optional>

namespace zelmo::telsim {

// Failures scripted by tests: the next `count` requests to a path wait `delay` and then get
// `status` (or, without a status, are handled normally after the wait). A scripted path may have
// ":name" segments matching any one segment ("/v2/calls/:id/actions/hangup": the next hang-ups of
// any call); a script for the exact path goes first.
class ScriptedFailures {
public:
    struct Failure {
        std::optional<int> status;
        std::chrono::milliseconds delay{0};
    };

    void script(const QString& path, int count, Failure failure);
    // Takes the failure due for this request to `path`, if any.
    std::optional<Failure> take(const QString& path);
    // Pending scripts per path: how many requests each will still catch.
    std::map<QString, std::deque<Failure>> pending() const { return m_pending; }

private:
    std::map<QString, std::deque<Failure>> m_pending;
};

}  // namespace zelmo::telsim
