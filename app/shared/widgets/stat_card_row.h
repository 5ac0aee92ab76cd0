#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace zelmo {

class StatCard;

// Statistic tiles side by side: sharing the row in equal widths when each can have at least 150
// pixels, otherwise 150 pixels each in a row that scrolls sideways.
class StatCardRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 12;

    explicit StatCardRow(const QList<StatCard*>& cards, QWidget* parent = nullptr);

    // The width the cards need to share the row without scrolling.
    int neededWidth() const;
    bool isScrolling() const { return m_scrolling; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A card whose texts change (a caption shown later) asks for another height.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange(int width);

    QList<StatCard*> m_cards;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_strip = nullptr;
    bool m_scrolling = false;
};

}  // namespace zelmo
