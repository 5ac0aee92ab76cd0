#pragma once

#include "state/provider_container.h"

#include <QWidget>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// The page at "/splash", shown while a stored session is being restored. It has no controls; the
// router's guard leaves it once the session is settled.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    SplashScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelmo
