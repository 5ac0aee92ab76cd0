#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QLabel;

namespace zelmo {

// The top of the payroll gate's cards: an icon in a tinted circle, a bold centred title and a small
// grey centred subtitle.
class GateHeader : public QWidget {
    Q_OBJECT
public:
    GateHeader(const QIcon& icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);

private:
    QLabel* m_subtitle;
};

}  // namespace zelmo
