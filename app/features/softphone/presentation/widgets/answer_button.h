#pragma once


#include <QAbstractButton>

namespace zelmo {
class Clock;
class Spinner;
}

namespace zelmo::detail {

// Accept or Decline on the incoming-call view: a wide 56-pixel button on the desktop (Decline
// outlined, Accept filled), a 76-pixel filled circle with its caption below on narrow windows. While
// its action runs a spinner takes the icon's place.
class AnswerButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Shape { wide, round };

    AnswerButton(Shape shape, bool accept, Clock& clock, QWidget* parent = nullptr);

    void setRunning(bool running);
    bool isRunning() const { return m_running; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect iconRect() const;

    Shape m_shape;
    bool m_accept;
    bool m_running = false;
    Spinner* m_spinner;
};

}  // namespace zelmo::detail
