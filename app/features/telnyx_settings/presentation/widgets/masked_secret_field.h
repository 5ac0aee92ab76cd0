#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace zelmo {

class PlainLabel;

// A read-only field telling whether a server secret is set: the secret itself never reaches the
// application, at most the API key's last four characters.
class MaskedSecretField : public QWidget {
    Q_OBJECT
public:
    MaskedSecretField(const QString& label, const QString& missingCommand, QWidget* parent = nullptr);

    void setState(bool isSet, const std::optional<QString>& lastFour = std::nullopt);
    QString value() const;
    QString note() const;
    QString pill() const;

private:
    QString m_missingCommand;
    PlainLabel* m_value;
    PlainLabel* m_note;
    QWidget* m_pillSlot;
    QWidget* m_pill = nullptr;
    QString m_pillText;
};

}  // namespace zelmo
