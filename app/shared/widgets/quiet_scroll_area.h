#pragma once

#include <QScrollArea>

namespace zelmo {

// A frameless scroll area that lets its parent's background show through and draws thin, rounded
// scroll bars, for content that scrolls inside cards and rows.
class QuietScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit QuietScrollArea(QWidget* content, Qt::Orientations scrolling, QWidget* parent = nullptr);
};

}  // namespace zelmo
