#pragma once

#include <QString>

#include <chrono>
#include <deque>
#include <map>
#include <optional>

namespace zelmo::telsim {

// Failures scripted by tests: the next `count` requests to a path wait `delay` and then get
// `status` with `detail` as the error's text (or, without a status, are handled normally after the
// wait). `applyLate` handles the request first and answers only after the wait, as a provider that
// did the work but answered too late; `drop` closes the connection in place of any answer (after the
// wait, and after the work when `applyLate` is set too). A scripted path may have
// ":name" segments matching any one segment ("/v2/calls/:id/actions/hangup": the next hang-ups of
// any call); a script for the exact path goes first.
class ScriptedFailures {
public:
    struct Failure {
        // A status and a delay are what most scripts give; the rest is set by name.
        Failure(std::optional<int> status = std::nullopt, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
            : status(status), delay(delay) {}

        std::optional<int> status;
        std::chrono::milliseconds delay;
        QString detail;
        bool applyLate = false;
        bool drop = false;
    };

    void script(const QString& path, int count, Failure failure);
    // Takes the failure due for this request to `path`, if any.
    std::optional<Failure> take(const QString& path);
    // Pending scripts per path: how many requests each will still catch.
    std::map<QString, std::deque<Failure>> pending() const { return m_pending; }
    void clear() { m_pending.clear(); }

private:
    std::map<QString, std::deque<Failure>> m_pending;
};

}  // namespace zelmo::telsim
