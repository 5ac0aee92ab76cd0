#pragma once

#include <QObject>

#include <functional>

namespace zelmo {

// The operating system's choice between light and dark, followed while the application runs. The
// platform announces a switch with a theme-change event to the application's windows (the same
// switch that turns the window's title bar); the preference is then read again, once however many
// windows were told. Qt 6.4 has no colour-scheme property, so the preference is the darkness of the
// platform's own palette.
class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    explicit SystemColorScheme(std::function<bool()> probe = &platformPrefersDark, QObject* parent = nullptr);

    bool prefersDark() const { return m_dark; }

    // Whether the platform's palette is a dark one, also while the application shows a palette of
    // its own.
    static bool platformPrefersDark();

signals:
    void changed(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reread();

    std::function<bool()> m_probe;
    bool m_dark;
    bool m_rereadPending = false;
};

}  // namespace zelmo
