#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace zelmo {

class AppPill;

// How the payroll page shows a run's status: its colour and the one move it offers.
class PayrollRunStatus {
public:
    struct Move {
        QString label;   // the button's text, also the confirmation's
        QString target;  // the status the run moves to
    };

    PayrollRunStatus() = delete;

    // Unknown values show in red.
    static QColor color(const QString& status);
    static std::optional<Move> move(const QString& status);
    // Back to draft, for correcting an approved run; none for any other status.
    static std::optional<Move> reopen(const QString& status);
    // The small pill with the wire value as its text.
    static AppPill* pill(const QString& status);
};

}  // namespace zelmo
