#pragma once

#include <QAbstractButton>
#include <QString>

namespace zelmo {

// One field of a row's detail, painted as a single click target: the column's label (cut to its
// width, muted), the value (cut, lighter when blank) and an edit mark.
class ZelmoRowField : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;
    static constexpr int kLabelWidth = 120;

    ZelmoRowField(QString label, QString value, bool blank, int width, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    const QString& value() const { return m_value; }
    bool isBlank() const { return m_blank; }

    QSize sizeHint() const override { return {m_width, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_label;
    QString m_value;
    bool m_blank;
    int m_width;
    bool m_hovered = false;
};

}  // namespace zelmo
