#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QLineEdit;

namespace zelmo {

// The calling centre's number field and its operations, which the phone-style home and its dial pad
// share, so a number survives a change of layout.
struct CallingNumberField {
    QLineEdit* field = nullptr;
    std::function<void(QString)> onDigit;
    std::function<void()> onBackspace;
    std::function<QCoro::Task<>()> onDial;
};

}  // namespace zelmo
