#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

namespace zelmo::gateway {

// Counts the open connections of each address across every thread that serves HTTP.
class AddressQuota {
public:
    explicit AddressQuota(int perAddress) : m_perAddress(perAddress) {}

    // Counts a connection of `address`; false (and nothing counted) when it already has its share.
    bool take(const QString& address);
    void give(const QString& address);
    int open(const QString& address) const;

private:
    const int m_perAddress;
    mutable QMutex m_mutex;
    QHash<QString, int> m_open;
};

}  // namespace zelmo::gateway
