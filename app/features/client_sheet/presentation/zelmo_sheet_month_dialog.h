#pragma once

#include <QCoroTask>
#include <QDialog>

#include <array>
#include <optional>

namespace zelmo {

// "Add a month": the twelve month names in calendar order; choosing one closes with its number.
class ZelmoSheetMonthDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr std::array<const char*, 12> kNames = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                                           "MAY",     "JUNE",     "JULY",      "AUGUST",
                                                           "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

    explicit ZelmoSheetMonthDialog(QWidget* parent = nullptr);

    // The chosen month, 1 to 12, or none when the dialog was closed otherwise.
    static QCoro::Task<std::optional<int>> ask(QWidget* parent);

    int chosen() const { return m_chosen; }

private:
    int m_chosen = 0;
};

}  // namespace zelmo
