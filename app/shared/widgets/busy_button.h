#pragma once

#include "shared/widgets/app_colors.h"

#include <QColor>
#include <QPushButton>

namespace zelmo {

class Clock;
class Spinner;

// A filled button that, while its action runs, is disabled and shows a small spinner in place of its
// label, keeping its size and colour. The spinner turns on `clock` (the UI clock), the system clock
// when none is given.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& label, QColor spinnerColor = AppColors::onColor(), QWidget* parent = nullptr,
                        Clock* clock = nullptr);

    void setBusy(bool busy);
    // A taller button than the theme's; kept through theme and busy changes, which restyle it.
    void setButtonHeight(int pixels);
    // Changes the label, also while busy (it shows once the action has finished).
    void setLabel(const QString& label);
    bool isBusy() const { return m_busy; }
    // The button's label, also while the spinner stands in for it.
    const QString& label() const { return m_label; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreSpinner();
    void applyStyle();

    QString m_label;
    Spinner* m_spinner;
    bool m_busy = false;
    int m_height = 0;
    QSize m_idleHint;
};

}  // namespace zelmo
