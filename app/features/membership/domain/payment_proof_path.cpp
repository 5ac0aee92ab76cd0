/*
 * Builds the storage path of a payment proof and finds a file name's extension.
 */
#include "features/membership/domain/payment_proof_path.h"

namespace zelmo {

QString paymentProofPath(const QString& memberId, const QString& billId, const QDateTime& uploadedAt, const QString& extension) {
    // Member "m1", bill "b7", 1700000000000 ms and "jpg" give "m1/b7/1700000000000.jpg".
    return QStringLiteral("%1/%2/%3.%4").arg(memberId, billId).arg(uploadedAt.toMSecsSinceEpoch()).arg(extension);
}

QString fileExtension(const QString& fileName) {
    // "scan.tar.gz" gives "gz", without the dot; "scan." gives an empty text.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

}  // namespace zelmo
