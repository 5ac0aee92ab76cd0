#pragma once

#include <QImage>

namespace zelmo::detail {

// `source` softened as by a Gaussian blur of `sigma` pixels, returned at a quarter of its size for
// the caller to draw scaled up smoothly: three box passes each way on the small copy. Close enough
// for a dimmed backdrop, and a few milliseconds for a whole window.
QImage blurred(const QImage& source, qreal sigma);

}  // namespace zelmo::detail
