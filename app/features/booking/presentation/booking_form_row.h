#pragma once

#include <QWidget>

#include <initializer_list>

class QBoxLayout;

namespace zelmo {

// A line of the booking form: its fields side by side with equal widths, or one above the other
// when the window is narrow; 14 pixels apart either way.
class BookingFormRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 14;

    explicit BookingFormRow(std::initializer_list<QWidget*> fields = {}, QWidget* parent = nullptr);

    void addField(QWidget* field);

    void setStacked(bool stacked);
    bool isStacked() const;

private:
    QBoxLayout* m_layout;
};

}  // namespace zelmo
