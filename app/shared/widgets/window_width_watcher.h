#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace zelmo {

// Tells a widget the width of the window it is shown in, now and whenever the window is resized,
// for layouts that switch at window-width breakpoints rather than at their own width.
class WindowWidthWatcher : public QObject {
    Q_OBJECT
public:
    // `onWidth` runs once the widget is in a window and on every change of the window's width.
    WindowWidthWatcher(QWidget* widget, std::function<void(int)> onWidth);

    int windowWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget* m_widget;
    QPointer<QWidget> m_window;
    std::function<void(int)> m_onWidth;
    int m_lastWidth = -1;
};

}  // namespace zelmo
