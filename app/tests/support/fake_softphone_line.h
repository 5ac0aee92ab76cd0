#pragma once

#include "features/softphone/presentation/phone_controls/softphone_line.h"

#include <QStringList>

namespace zelmo::test {

// A softphone line the tests steer: ready from the start or not, its state set by hand, and the
// numbers it was asked to dial kept.
class FakeSoftphoneLine : public SoftphoneLine {
public:
    explicit FakeSoftphoneLine(bool readyAtStart = false) : m_readyAtStart(readyAtStart) {}

    SoftphoneLineState build(state::Ref& ref) override;
    void set(SoftphoneLineState next) { setState(std::move(next)); }
    void setReady(bool ready);
    QCoro::Task<> dial(QString number) override;

    QStringList dialled;

private:
    bool m_readyAtStart;
};

}  // namespace zelmo::test
