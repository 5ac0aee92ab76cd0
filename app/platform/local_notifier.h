#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace zelmo {

// Desktop notifications shown by the application itself, through the system tray where there is
// one. Where there is none, show() gives false and the caller relies on its in-window message.
class LocalNotifier : public QObject {
    Q_OBJECT
public:
    explicit LocalNotifier(QObject* parent = nullptr);

    bool isAvailable() const;
    bool show(const QString& title, const QString& body);

private:
    QSystemTrayIcon* m_tray = nullptr;
};

}  // namespace zelmo
