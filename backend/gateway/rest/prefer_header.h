#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zelmo::gateway {

// The request's Prefer values (comma list or repeated headers) and the ones honoured, for
// Preference-Applied.
class PreferHeader {
public:
    explicit PreferHeader(const QByteArray& header);

    QString value(const QString& name) const;  // e.g. value("return") -> "representation"
    void apply(const QString& name);
    QByteArray applied() const { return m_applied.join(QLatin1String(", ")).toUtf8(); }

private:
    QList<QPair<QString, QString>> m_values;
    QStringList m_applied;
};

}  // namespace zelmo::gateway
