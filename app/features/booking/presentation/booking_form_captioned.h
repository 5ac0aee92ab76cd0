#pragma once

#include <QWidget>

namespace zelmo {

// A control of the booking form that is not a text field, under a caption in the text fields' style.
class BookingFormCaptioned : public QWidget {
    Q_OBJECT
public:
    BookingFormCaptioned(const QString& caption, QWidget* control, QWidget* parent = nullptr);
};

}  // namespace zelmo
