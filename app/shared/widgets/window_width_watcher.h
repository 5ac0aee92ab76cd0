#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace zelmo {

// Tells a widget the width of the window it is shown in, now and whenever the window is resized,
// for layouts that switch at window-width breakpoints rather than at their own width.
//
// A panel may take a column of its own at the window's right edge (the open softphone on a laptop);
// what lies beside it is then laid out for the width left to it, as in a window that much narrower.
// The panel's own layers measure the whole window.
class WindowWidthWatcher : public QObject {
    Q_OBJECT
public:
    enum class Span { besideSideColumn, wholeWindow };

    // `onWidth` runs once the widget is in a window and on every change of the width it measures.
    WindowWidthWatcher(QWidget* widget, std::function<void(int)> onWidth, Span span = Span::besideSideColumn);

    int windowWidth() const;

    // Gives `window` a column of `width` pixels at its right edge (0 for none) that the widgets
    // measuring beside it leave out.
    static void setSideColumn(QWidget* window, int width);
    static int sideColumnOf(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget* m_widget;
    QPointer<QWidget> m_window;
    std::function<void(int)> m_onWidth;
    Span m_span;
    int m_lastWidth = -1;
};

}  // namespace zelmo
