#pragma once

#include <QLayout>
#include <QList>

#include <optional>

namespace zelmo {

// Lays its items out left to right and starts a new run when the next item does not fit. Items are
// `spacing` apart within a run; runs are `lineSpacing` apart (the same spacing when none is given).
class WrapLayout : public QLayout {
public:
    explicit WrapLayout(int spacing, QWidget* parent = nullptr, std::optional<int> lineSpacing = std::nullopt);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (only measures unless `apply`); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    std::optional<int> m_lineSpacing;
};

}  // namespace zelmo
