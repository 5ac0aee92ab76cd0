#pragma once

#include "features/softphone/domain/softphone_state.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace zelmo {

class PlainLabel;

// The softphone's last failure over the calling centre's panels, with "Retry". Shown whenever the state
// has an error message: in the error colour for a blocked microphone or a failed registration, in the
// warning colour otherwise.
class CallingStatusBanner : public QWidget {
    Q_OBJECT
public:
    CallingStatusBanner(std::function<void()> retry, QWidget* parent = nullptr);

    void present(const SoftphoneState& state);

    PlainLabel* message() const { return m_message; }
    QPushButton* retryButton() const { return m_retry; }
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_icon;
    PlainLabel* m_message;
    QPushButton* m_retry;
    QColor m_color;
};

}  // namespace zelmo
