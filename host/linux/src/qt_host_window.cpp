/*
 * Puts a Qt widget behind the host window's platform hooks. createNativeWindow() builds the
 * HostWidget held in m_widget, whose handlers pass events to the engine, reload fonts and report
 * the end of the window. clientArea() and attachContent() use m_widget directly, so they need that
 * step to have succeeded. Geometry comes and goes in physical pixels, while Qt works in logical
 * ones.
 */
#include "host/qt_host_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace zelmo::host {

// Closes while m_widget and this class's overrides still exist; in the base destructor virtual
// calls would no longer reach them.
QtHostWindow::~QtHostWindow() {
    close();
}

double QtHostWindow::dpiAt(int x, int y) const {
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    return zelmo_get_dpi_for_screen(screen ? screen : QGuiApplication::primaryScreen());
}

bool QtHostWindow::createNativeWindow(const std::string& title, const WindowGeometry& physical) {
    if (!QGuiApplication::primaryScreen()) {
        return false;
    }
    m_widget = std::make_unique<HostWidget>(HostWidget::Handlers{
        [this](QEvent* event) {
            intptr_t result = 0;
            return offerToEngine(m_widget.get(), event, &result);
        },
        [this] { reloadFonts(); },
        [this] {
            // Let the close event finish before the engine and its view go.
            QTimer::singleShot(0, m_widget.get(), [this] { nativeWindowDestroyed(); });
        }});
    m_widget->setWindowTitle(QString::fromStdString(title));
    const qreal ratio = m_widget->devicePixelRatioF();
    // At a ratio of 1.5, a physical width of 1920 becomes 1280 logical pixels.
    m_widget->setGeometry(qRound(physical.x / ratio), qRound(physical.y / ratio), qRound(physical.width / ratio),
                          qRound(physical.height / ratio));
    return true;
}

WindowGeometry QtHostWindow::clientArea() const {
    const qreal ratio = m_widget->devicePixelRatioF();
    return {0, 0, qRound(m_widget->width() * ratio), qRound(m_widget->height() * ratio)};
}

void QtHostWindow::attachContent(void* content) { m_widget->setContent(static_cast<QWidget*>(content)); }

void QtHostWindow::reveal() {
    if (m_widget) {
        m_widget->show();
    }
}

void QtHostWindow::destroyNativeWindow() { m_widget.reset(); }

void QtHostWindow::postQuit() { QCoreApplication::quit(); }

}  // namespace zelmo::host
