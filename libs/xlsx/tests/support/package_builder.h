#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zelmo::xlsx::testing {

// Writes ZIP archives byte by byte, so tests can build packages no ordinary writer would: entries
// whose headers understate their size, thousands of entries, damaged data.
class PackageBuilder {
public:
    // A deflated entry.
    PackageBuilder& add(const QString& name, const QByteArray& content);
    // An entry that inflates to `unit` repeated `repeats` times (built without ever holding the
    // whole), with `declaredSize` written as its size in both headers.
    PackageBuilder& addRepeated(const QString& name, const QByteArray& unit, int repeats, quint32 declaredSize);
    QByteArray build() const;

private:
    struct Entry {
        QByteArray name;
        QByteArray data;
        quint32 crc;
        quint32 size;
    };
    QList<Entry> m_entries;
};

}  // namespace zelmo::xlsx::testing
