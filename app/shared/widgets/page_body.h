#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace zelmo {

// The content area of a page: its parts stacked at full width in a padded column that is centred
// and at most 1680 pixels wide. A scrollable body scrolls as a whole; any other fills the window's
// height, and scrolls as a whole only where the window is too short for its stretching part.
class PageBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1680;
    static constexpr int kSpacing = 16;

    PageBody(const QList<QWidget*>& children, bool scrollable, QWidget* parent = nullptr);

    // The padded column holding the children.
    QWidget* column() const { return m_column; }

private:
    void applyWidth(int windowWidth);

    QWidget* m_column;
    QVBoxLayout* m_columnLayout;
};

}  // namespace zelmo
