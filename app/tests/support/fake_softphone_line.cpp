/*
 * Stands in for the real line: a ready start skips the base build, and dialling only notes the
 * number and completes, leaving the line's state as it was.
 */
#include "fake_softphone_line.h"

namespace zelmo::test {

SoftphoneLineState FakeSoftphoneLine::build(state::Ref& ref) {
    if (!m_readyAtStart) {
        return SoftphoneLine::build(ref);
    }
    SoftphoneLineState ready;
    ready.status = SoftphoneLineState::Status::registered;
    return ready;
}

void FakeSoftphoneLine::setReady(bool ready) {
    SoftphoneLineState next;
    next.status = ready ? SoftphoneLineState::Status::registered : SoftphoneLineState::Status::idle;
    setState(next);
}

QCoro::Task<> FakeSoftphoneLine::dial(QString number) {
    dialled << number;
    co_return;
}

}  // namespace zelmo::test
