#pragma once

#include "shared/widgets/app_dropdown.h"

#include <QStringList>

#include <optional>

namespace zelmo {

// A drop-down of text values that keeps the value it was given even when that is not among the
// choices (a stored value from before the choices changed): it is offered first and stays chosen
// until the user picks another, so saving sends it back unchanged.
class BookingFormChoiceField : public AppDropdown {
    Q_OBJECT
public:
    // `noneLabel` names the entry for no value ("None"); empty when the field always holds one.
    explicit BookingFormChoiceField(QString noneLabel = {}, QWidget* parent = nullptr);

    void setChoices(QStringList choices);
    void setValue(std::optional<QString> value);
    const std::optional<QString>& value() const { return m_value; }

signals:
    void chosen(const std::optional<QString>& value);

private:
    void rebuild();

    QString m_noneLabel;
    QStringList m_choices;
    std::optional<QString> m_value;
};

}  // namespace zelmo
