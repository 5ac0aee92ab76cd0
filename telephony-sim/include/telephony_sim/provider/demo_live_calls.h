#pragma once

#include "base/clock.h"
#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>

namespace zelmo::telsim {

// Live calls of the demo data with no softphone behind them: the seed writes their call logs and
// opens them here, so that ending one from the live-calls board reaches a call the provider knows.
class DemoLiveCalls {
public:
    enum class Ending { ended, alreadyEnded, unknown };

    struct Call {
        Json details;  // what the opener said about it (numbers, status, …), shown as given
        QDateTime openedAt;
        std::optional<QDateTime> endedAt;
    };

    explicit DemoLiveCalls(Clock& clock) : m_clock(clock) {}

    // Opens (or opens again) the call with this call-control id; false for an id that is not 1 to
    // 128 of [A-Za-z0-9._:-].
    bool open(const QString& callControlId, Json details);
    Ending end(const QString& callControlId);
    const std::map<QString, Call>& calls() const { return m_calls; }

private:
    Clock& m_clock;
    std::map<QString, Call> m_calls;
};

}  // namespace zelmo::telsim
