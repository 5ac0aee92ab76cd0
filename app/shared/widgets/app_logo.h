#pragma once

#include <QPixmap>
#include <QWidget>

namespace zelmo {

// The product's logo: the image asset "assets/logo.png" (bundled as the resource
// ":/assets/logo.png") at `size` by `size` with rounded corners of `radius`; without the asset,
// a white headset on a blue square of the same shape.
class AppLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kAsset = ":/assets/logo.png";

    AppLogo(qreal size, qreal radius, QWidget* parent = nullptr);

    // Whether the image asset was found (otherwise the headset mark is drawn).
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QPixmap m_image;
};

}  // namespace zelmo
