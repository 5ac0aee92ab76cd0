#include "features/softphone/presentation/widgets/backdrop_blur.h"

#include <QtMath>

#include <vector>

namespace zelmo::detail {
namespace {

constexpr int kShrink = 4;
constexpr int kPasses = 3;

// One running-sum box pass along rows (`horizontal`) or columns, the edges repeated.
void boxPass(QImage& image, int radius, bool horizontal) {
    const int lines = horizontal ? image.height() : image.width();
    const int length = horizontal ? image.width() : image.height();
    const int window = 2 * radius + 1;
    std::vector<QRgb> line(length);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i] : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
        };
        for (int i = 0; i < length; ++i) {
            line[i] = at(i);
        }
        int sum[4] = {0, 0, 0, 0};
        const auto add = [&](QRgb pixel, int sign) {
            sum[0] += sign * qAlpha(pixel);
            sum[1] += sign * qRed(pixel);
            sum[2] += sign * qGreen(pixel);
            sum[3] += sign * qBlue(pixel);
        };
        for (int i = -radius; i <= radius; ++i) {
            add(line[qBound(0, i, length - 1)], 1);
        }
        for (int i = 0; i < length; ++i) {
            at(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            add(line[qBound(0, i + radius + 1, length - 1)], 1);
            add(line[qBound(0, i - radius, length - 1)], -1);
        }
    }
}

}  // namespace

QImage blurred(const QImage& source, qreal sigma) {
    if (source.isNull()) {
        return source;
    }
    const QSize small(qMax(1, source.width() / kShrink), qMax(1, source.height() / kShrink));
    // Plain sampling is enough on the way down: the box passes smooth what it leaves.
    QImage image = source.scaled(small, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of width w approach a Gaussian when w * w = 12 * sigma * sigma / passes + 1.
    const qreal scaledSigma = sigma / kShrink;
    const int radius = qMax(1, qRound((qSqrt(12 * scaledSigma * scaledSigma / kPasses + 1) - 1) / 2));
    for (int pass = 0; pass < kPasses; ++pass) {
        boxPass(image, radius, true);
        boxPass(image, radius, false);
    }
    return image;
}

}  // namespace zelmo::detail
