#pragma once

#include "base/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace zelmo {

class SoftphoneRepository;

// Closes call logs through the backend ("hangup-call"), each once for the softphone's life: up to
// three attempts, 1 s and then 2 s apart on the clock. When all three fail the log is left unmarked,
// so that a later finish or voicemail hand-off may close it; nothing is shown to the agent.
class CallLogFinalizer {
public:
    explicit CallLogFinalizer(Clock& clock);
    ~CallLogFinalizer();
    CallLogFinalizer(const CallLogFinalizer&) = delete;
    CallLogFinalizer& operator=(const CallLogFinalizer&) = delete;

    // Starts closing the log unless it is closed or being closed already; not awaited.
    void finalizeOnce(std::shared_ptr<SoftphoneRepository> backend, const QString& callLogId,
                      const std::optional<QDateTime>& answeredAt);

private:
    QCoro::Task<> _finalizeCallLog(std::shared_ptr<SoftphoneRepository> backend, QString callLogId,
                                   std::optional<QDateTime> answeredAt);

    Clock& m_clock;
    // Logs whose closing has started or succeeded.
    QSet<QString> m_finalisedCallLogs;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo
