#pragma once

#include <QWidget>

namespace zelmo {

// The page for an address that no route knows, or that the user may no longer open.
class NotFoundScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotFoundScreen(QWidget* parent = nullptr);
};

}  // namespace zelmo
