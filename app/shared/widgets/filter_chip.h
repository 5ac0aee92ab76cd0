#pragma once

#include <QAbstractButton>

namespace zelmo {

// A selectable chip: its label in a rounded outline, filled with the brand colour's tint and led
// by a check mark while selected.
class FilterChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit FilterChip(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelmo
