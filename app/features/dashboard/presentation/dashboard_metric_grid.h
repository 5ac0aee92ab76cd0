#pragma once

#include "shared/widgets/stat_card.h"

#include <QList>
#include <QWidget>

namespace zelmo {

// Statistic cards in one row, equal widths, 8 pixels apart; two to a row when one row would leave
// each card narrower than `cardWidth`, the least that shows its label and figure.
class DashboardMetricGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 8;

    explicit DashboardMetricGrid(const QList<StatCard*>& cards, int cardWidth = StatCard::kMinWidth,
                                 QWidget* parent = nullptr);

    // Cards to a row at `width`.
    int columnsAt(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int rowHeight() const;

    QList<StatCard*> m_cards;
    int m_cardWidth;
};

}  // namespace zelmo
