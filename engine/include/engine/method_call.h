#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QString>

namespace zelmo::engine {

struct MethodCall {
    QString method;
    QCborValue arguments;

    // The named argument of a map-shaped argument list; undefined when absent.
    QCborValue argument(const QString& name) const { return arguments.toMap().value(name); }
};

}  // namespace zelmo::engine
