#pragma once

#include <QString>
#include <QWidget>

namespace zelmo {

// The page of a screen that this build does not have yet: its title in the standard page frame and a
// note that the screen is on its way, so navigation works end to end before every screen exists.
class ModulePlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ModulePlaceholder(const QString& title, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }

private:
    QString m_title;
};

}  // namespace zelmo
