#pragma once

#include <QCoroTask>
#include <QDialog>

#include <optional>

namespace zelmo {

// A modal sheet risen from the bottom edge of the window it is opened over, full width, with a grab
// handle at the top. Its height is a share of the window's or, when none is given, what its content asks.
// Dismissed by Escape.
class CallingBottomSheet : public QDialog {
    Q_OBJECT
public:
    CallingBottomSheet(QWidget* parent, std::optional<qreal> heightShare = std::nullopt, bool dark = false);

    // Shows the sheet; completes when it closes, with its result code.
    QCoro::Task<int> present();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    std::optional<qreal> m_heightShare;
    bool m_dark;
};

}  // namespace zelmo
