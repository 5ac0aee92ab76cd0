#pragma once

#include <QWidget>

#include <optional>

namespace zelmo::detail {

// The ringing caller's round avatar inside a ring that breathes with the pulse: the initials of a
// known caller's name, else a person outline.
class CallerAvatar : public QWidget {
    Q_OBJECT
public:
    // `knownName`: the name of a saved contact, none for an unknown caller.
    CallerAvatar(int diameter, const std::optional<QString>& knownName, const QString& accessibleName,
                 QWidget* parent = nullptr);

    // 0..1: the ring's spacing grows from 4 to 6 pixels and its opacity from 0.3 to 0.65.
    void setPulse(qreal value);
    const QString& initials() const { return m_initials; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    QString m_initials;
    qreal m_pulse = 0;
};

}  // namespace zelmo::detail
