#pragma once

#include "state/provider_container.h"

#include <QWidget>

namespace zelmo {

class BusyCover;

// Wraps the application's page: while authBusyProvider holds a text, a dark cover with that text
// lies over the whole window and takes all input; otherwise the page shows alone.
class AuthBusyOverlay : public QWidget {
    Q_OBJECT
public:
    AuthBusyOverlay(state::ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);

    bool isCovering() const;
    // The text on the cover, empty while not covering.
    QString busyText() const;
    const BusyCover* cover() const { return m_cover; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    BusyCover* m_cover;
    state::ProviderSubscription m_busy;
};

}  // namespace zelmo
