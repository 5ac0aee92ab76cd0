#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>

namespace zelmo {

// The membership area's changes as its jobs run them: a refused or failed change tells the user the
// backend's own words (which the repository passes through unchanged), not a generic text.
class MembershipWrite {
public:
    MembershipWrite() = delete;

    // What a failed read or write says to the user: the failure's own text.
    static QString failureText(std::exception_ptr failure);
    // Runs `write` and rethrows a failure as an AppFailure carrying its own text.
    static QCoro::Task<> keepingText(QCoro::Task<> write);
};

}  // namespace zelmo
