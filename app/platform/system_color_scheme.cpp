#include "platform/system_color_scheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace zelmo {
namespace {

bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

}  // namespace

SystemColorScheme::SystemColorScheme(std::function<bool()> probe, QObject* parent)
    : QObject(parent), m_probe(std::move(probe)), m_dark(m_probe()) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
}

bool SystemColorScheme::platformPrefersDark() {
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette)) {
        return isDark(QGuiApplication::palette());
    }
    // The application's palette hides the platform's; an empty one shows it until the chosen one is
    // back. Both changes reach the widgets before they next paint, so nothing flickers.
    const QPalette chosen = QGuiApplication::palette();
    QGuiApplication::setPalette(QPalette());
    const bool dark = isDark(QGuiApplication::palette());
    QGuiApplication::setPalette(chosen);
    return dark;
}

bool SystemColorScheme::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ThemeChange && !m_rereadPending) {
        // Every window hears of one switch; read once, after all of them did.
        m_rereadPending = true;
        QMetaObject::invokeMethod(this, &SystemColorScheme::reread, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void SystemColorScheme::reread() {
    m_rereadPending = false;
    const bool dark = m_probe();
    if (dark != m_dark) {
        m_dark = dark;
        emit changed(dark);
    }
}

}  // namespace zelmo
