#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

namespace zelmo::gateway {

// Counts what each key (an address, a user) holds against a share per key. Thread-safe: the threads
// that serve HTTP share one for the connections of each address.
class KeyedQuota {
public:
    explicit KeyedQuota(int perKey) : m_perKey(perKey) {}

    // Counts `count` for `key`; false (and nothing counted) when that would pass its share.
    bool take(const QString& key, int count = 1);
    void give(const QString& key, int count = 1);
    int held(const QString& key) const;
    bool full(const QString& key) const { return held(key) >= m_perKey; }

private:
    const int m_perKey;
    mutable QMutex m_mutex;
    QHash<QString, int> m_held;
};

}  // namespace zelmo::gateway
