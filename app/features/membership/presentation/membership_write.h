#pragma once

#include <QCoroTask>

class QWidget;

namespace zelmo {

// The membership area's changes as the pages run them: a refused or failed change tells the user
// the backend's own words (which the repository passes through unchanged), not a generic text.
class MembershipWrite {
public:
    MembershipWrite() = delete;

    // Runs `write`; a failure is shown as an error toast over `context`. True when it went through.
    static QCoro::Task<bool> run(const QWidget* context, QCoro::Task<> write);
    // Runs `write` and rethrows a failure as an AppFailure carrying its own text, for forms that show
    // their save's failure themselves.
    static QCoro::Task<> keepingText(QCoro::Task<> write);
};

}  // namespace zelmo
