#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace zelmo::engine {

// The surface the host embeds: it holds the application's root widget and reports every frame it
// presents. While its window is hidden a requested frame is drawn off screen, so the host can
// reveal the window only once the application has something to show.
class EngineView : public QWidget {
    Q_OBJECT
public:
    explicit EngineView(QWidget* parent = nullptr);

    // Takes ownership; the previous content is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Draws a frame soon: on screen when visible, off screen otherwise. Without content the
    // frame waits until content arrives.
    void scheduleFrame();

signals:
    void framePresented();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void presentHiddenFrame();

    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    bool m_framePending = false;
};

}  // namespace zelmo::engine
