#pragma once

#include <QListView>

namespace zelmo {

// A list of rows its delegate paints, on the background of the card or page it sits in: no frame, no
// selection or editing of its own, smooth scrolling and no horizontal scroll bar.
class PaintedListView : public QListView {
    Q_OBJECT
public:
    explicit PaintedListView(const QString& accessibleName, QWidget* parent = nullptr);
};

}  // namespace zelmo
