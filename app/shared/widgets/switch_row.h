#pragma once

#include <QWidget>

namespace zelmo {

class AppSwitch;
class PlainLabel;

// A setting on one line: a title with an optional smaller subtitle below it, and the switch at the end.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    AppSwitch* toggle() const { return m_switch; }
    void setSubtitle(const QString& subtitle);

private:
    PlainLabel* m_subtitle;
    AppSwitch* m_switch;
};

}  // namespace zelmo
