#pragma once

#include "state/provider.h"

#include <QObject>

namespace zelmo {

// Where the backend client reports that the backend answered as if nobody were signed in although a
// session is held: its refresh token refused, or the session named by its token gone. That happens when
// the session ended elsewhere (a sign-out in another copy of the application sharing the stored
// session, or an administrator ending it); the session controller then signs out here too.
class SignedOutAnswers : public QObject {
    Q_OBJECT
public:
    // The one the process-wide backend client reports to.
    static SignedOutAnswers& processWide();

    void report() { emit received(); }

signals:
    void received();
};

inline const state::Provider<SignedOutAnswers*> signedOutAnswersProvider{
    "signedOutAnswers", [](state::Ref&) { return &SignedOutAnswers::processWide(); }, state::global};

}  // namespace zelmo
