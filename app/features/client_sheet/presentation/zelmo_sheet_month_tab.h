#pragma once

#include <QAbstractButton>

namespace zelmo {

// One month of the band: its name in a rounded outline, filled and in the brand colour when picked.
class ZelmoSheetMonthTab : public QAbstractButton {
    Q_OBJECT
public:
    ZelmoSheetMonthTab(const QString& name, bool picked, QWidget* parent = nullptr);

    bool picked() const { return m_picked; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    bool m_picked;
};

}  // namespace zelmo
