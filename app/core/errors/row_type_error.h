#pragma once

#include <QString>

#include <stdexcept>

namespace zelmo {

// Thrown by row readers when a column holds a value of the wrong JSON type. It says which column, for
// logs; users only ever see the generic failure text for it.
class RowTypeError : public std::runtime_error {
public:
    RowTypeError(const QString& column, const QString& expected)
        : std::runtime_error(QStringLiteral("Column \"%1\" is not %2").arg(column, expected).toStdString()) {}
};

}  // namespace zelmo
