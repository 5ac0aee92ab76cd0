#pragma once

#include "host/host_widget.h"
#include "host/host_window.h"

#include <memory>

namespace zelmo::host {

// HostWindow on Qt: the native window is a HostWidget. Qt already lays out in device-independent
// pixels, so the physical geometry is divided back by the screen's device pixel ratio.
class QtHostWindow : public HostWindow {
public:
    using HostWindow::HostWindow;
    ~QtHostWindow() override;

    QWidget* widget() const { return m_widget.get(); }

protected:
    double dpiAt(int x, int y) const override;
    bool createNativeWindow(const std::string& title, const WindowGeometry& physical) override;
    WindowGeometry clientArea() const override;
    void attachContent(void* content) override;
    void reveal() override;
    void destroyNativeWindow() override;
    void postQuit() override;

private:
    std::unique_ptr<HostWidget> m_widget;
};

}  // namespace zelmo::host
