#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace zelmo {

// A template put into the reply box: its SMS merge fields filled from what the conversation knows
// (the contact's name and number, the company's name), and what is still left unfilled. A text
// holding a placeholder is never sent; the client would read it as written.
class TemplateFill {
public:
    TemplateFill() = delete;

    // The values a conversation can give: customer_name and first_name from the contact's name
    // (tidied), phone_number from the contact's number, company_name. Blank ones are left out, so
    // their placeholders stay and are named.
    static QHash<QString, QString> values(const std::optional<QString>& contactName,
                                          const std::optional<QString>& contactNumber,
                                          const std::optional<QString>& companyName);
    // Why `text` cannot be sent as it stands: the placeholders it still holds, named; none when it
    // holds none.
    static std::optional<QString> leftOver(const QString& text);
};

}  // namespace zelmo
