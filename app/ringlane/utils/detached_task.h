#pragma once

#include <QCoroTask>
#include <QString>

namespace zelmo::ringlane {

// Runs `task` to its end without anyone waiting for it; a failure goes to the client's log with `what`
// in front.
QCoro::Task<> runDetached(QCoro::Task<> task, QString what);

}  // namespace zelmo::ringlane
