#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

namespace zelmo {

// Figures of the membership area as cards 260 wide, side by side and wrapping onto further lines.
class MetricGrid : public QWidget {
    Q_OBJECT
public:
    struct Metric {
        QString label;
        QString value;
        QIcon icon;  // drawn in the brand blue
    };
    static constexpr int kCardWidth = 260;

    explicit MetricGrid(const QList<Metric>& metrics, QWidget* parent = nullptr);
};

}  // namespace zelmo
