#pragma once

#include <QDateTime>
#include <QString>

namespace zelmo {

// Where a member's proof of payment is stored in "payment-proofs": "<member id>/<bill id>/<upload time
// in ms since the epoch>.<extension>". The backend accepts proofs only below the member's own bills.
QString paymentProofPath(const QString& memberId, const QString& billId, const QDateTime& uploadedAt, const QString& extension);

// The text after the last dot of a picked file's name ("" when there is none).
QString fileExtension(const QString& fileName);

}  // namespace zelmo
