#pragma once

#include <QWidget>

namespace zelmo {

// The product mark: a white headset on a 40 by 40 rounded square in the brand colour.
class HeadsetBadge : public QWidget {
    Q_OBJECT
public:
    explicit HeadsetBadge(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelmo
