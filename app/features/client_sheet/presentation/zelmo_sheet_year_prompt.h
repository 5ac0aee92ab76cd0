#pragma once

#include "shared/widgets/action_dialog.h"

#include <QCoroTask>

#include <optional>

class QLineEdit;

namespace zelmo {

// Asks for a year: "Add" closes only once the field reads as a whole number (spaces around it allowed).
class ZelmoSheetYearPrompt : public ActionDialog {
    Q_OBJECT
public:
    ZelmoSheetYearPrompt(const QString& startText, QWidget* parent = nullptr);

    // The number entered, or none after "Cancel", Escape or a click outside.
    static QCoro::Task<std::optional<int>> ask(QWidget* parent, QString startText);

    QLineEdit* field() const { return m_field; }
    std::optional<int> value() const;

private:
    QLineEdit* m_field;
};

}  // namespace zelmo
