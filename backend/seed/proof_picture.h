#pragma once

#include <QByteArray>

namespace zelmo::seed {

// A small grey-scale PNG that looks like a payment receipt (a dark header, lines of "text" and a
// total), for the demo's proofs of payment. `variant` changes the lines' lengths.
QByteArray proofPicture(int variant);

}  // namespace zelmo::seed
