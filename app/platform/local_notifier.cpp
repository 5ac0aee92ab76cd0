/*
 * Shows messages through a system tray icon that is made on first use and then kept for later
 * messages.
 */
#include "platform/local_notifier.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace zelmo {

LocalNotifier::LocalNotifier(QObject* parent) : QObject(parent) {}

bool LocalNotifier::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages(); }

// True means the message was handed to the tray; the desktop may still not display it.
bool LocalNotifier::show(const QString& title, const QString& body) {
    if (!isAvailable()) {
        return false;
    }
    if (!m_tray) {
        // Being a child of this object, the icon is deleted with it.
        m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
        // Qt shows messages only for a visible icon, so this comes before showMessage().
        m_tray->show();
    }
    m_tray->showMessage(title, body);
    return true;
}

}  // namespace zelmo
