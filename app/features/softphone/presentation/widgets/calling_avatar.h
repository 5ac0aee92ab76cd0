#pragma once

#include <QWidget>

namespace zelmo {

// A round avatar with the initials of a name, in the brand colour's tint.
class CallingAvatar : public QWidget {
    Q_OBJECT
public:
    CallingAvatar(int diameter, QWidget* parent = nullptr);

    void setName(const QString& name);
    const QString& initials() const { return m_initials; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    QString m_initials;
};

}  // namespace zelmo
