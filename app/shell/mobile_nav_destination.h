#pragma once

#include <QAbstractButton>

namespace zelmo {

// One entry of the bottom navigation: its icon on a soft pill while selected (filled icon), and its
// label under it, always shown.
class MobileNavDestination : public QAbstractButton {
    Q_OBJECT
public:
    MobileNavDestination(QString path, const QString& label, QString icon, bool selected, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    QString m_icon;
    bool m_selected;
};

}  // namespace zelmo
