/*
 * Keeps the one shared reporter, built on first use.
 */
#include "shared/providers/signed_out_answers.h"

namespace zelmo {

SignedOutAnswers& SignedOutAnswers::processWide() {
    static SignedOutAnswers answers;
    return answers;
}

}  // namespace zelmo
