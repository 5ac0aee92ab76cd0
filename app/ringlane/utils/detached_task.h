#pragma once

#include <QCoroTask>
#include <QString>

namespace zelmo::ringlane {

// Runs `task` to its end without anyone waiting for it; a failure is logged with `what` in front.
QCoro::Task<> runDetached(QCoro::Task<> task, QString what);

}  // namespace zelmo::ringlane
