#pragma once

#include <QString>
#include <QWidget>

namespace zelmo {

// One fact of a record: its label at the left and the value, semi-bold, at the right.
class DetailLine : public QWidget {
    Q_OBJECT
public:
    DetailLine(const QString& label, const QString& value, QWidget* parent = nullptr);
};

}  // namespace zelmo
