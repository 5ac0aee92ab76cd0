#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace zelmo::host {

// The native top-level window on this platform. It shows every event to `offer` first (the
// engine and its plug-ins), keeps the content filling it, gives the content the focus on
// activation, and reports font changes and its closing.
class HostWidget : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<bool(QEvent* event)> offer;
        std::function<void()> fontsChanged;
        std::function<void()> closed;
    };

    explicit HostWidget(Handlers handlers);

    void setContent(QWidget* content);

protected:
    bool event(QEvent* event) override;

private:
    Handlers m_handlers;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
};

}  // namespace zelmo::host
