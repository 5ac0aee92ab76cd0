#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace zelmo::gateway {

// Form-style query decoding: pairs split on '&' and the first '=', '+' read as a space, then
// percent-decoded, so encoded delimiters inside values stay values.
class QueryString {
public:
    static QList<QPair<QString, QString>> decode(const QByteArray& raw);
    static QString decodeComponent(QByteArray part);
};

}  // namespace zelmo::gateway
