#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace zelmo {

// The content area of a page: its parts stacked at full width in a padded column that is centred
// and at most 1680 pixels wide, optionally scrolling as a whole.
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
