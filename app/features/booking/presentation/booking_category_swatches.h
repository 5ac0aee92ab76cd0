#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <vector>

class QAbstractButton;

namespace zelmo {

// The category colours to choose from, one round swatch each. The swatch of the chosen colour
// carries a dark outline and a white check; a colour outside the palette marks none.
class BookingCategorySwatches : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSwatch = 32;

    explicit BookingCategorySwatches(QColor chosen, QWidget* parent = nullptr);

    QColor chosen() const { return m_chosen; }
    // The swatch of palette entry `n`.
    QAbstractButton* swatch(int n) const { return m_swatches[std::size_t(n)]; }

signals:
    void chosenChanged(const QColor& color);

private:
    QColor m_chosen;
    std::vector<QAbstractButton*> m_swatches;
};

}  // namespace zelmo
