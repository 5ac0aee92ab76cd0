#pragma once

#include <QVariant>
#include <QWidget>

class QComboBox;

namespace zelmo {

class PlainLabel;

// A drop-down in the kit's look with an optional caption above it. Each item shows a text and
// holds a value (an invalid QVariant for choices such as "All statuses" that mean none).
class AppDropdown : public QWidget {
    Q_OBJECT
public:
    explicit AppDropdown(const QString& caption = {}, QWidget* parent = nullptr);

    void addItem(const QString& text, const QVariant& value = {});
    void clear();
    QVariant currentValue() const;
    // Shows the item holding `value` (the first item when none does); emits nothing.
    void setCurrentValue(const QVariant& value);
    QComboBox* combo() const { return m_combo; }

signals:
    void valueChanged(const QVariant& value);

private:
    QComboBox* m_combo;
};

}  // namespace zelmo
