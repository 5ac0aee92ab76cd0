#pragma once

#include "shared/widgets/tinted_box.h"

class QLabel;

namespace zelmo {

// A message across the sign-in card: an information icon and the text in the banner's colour, on
// the colour at 9 % with a 30 % outline. Hidden while it has no text.
class LoginBanner : public TintedBox {
    Q_OBJECT
public:
    explicit LoginBanner(const QColor& color, QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    QString message() const;

private:
    QLabel* m_text;
};

}  // namespace zelmo
