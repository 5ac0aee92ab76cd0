#pragma once

#include <QWidget>

namespace zelmo {

// Shown by a configured build while the application starts.
class StartingPage : public QWidget {
    Q_OBJECT
public:
    explicit StartingPage(QWidget* parent = nullptr);
};

}  // namespace zelmo
