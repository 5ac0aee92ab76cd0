#pragma once

#include <QHash>
#include <QString>

namespace zelmo::gateway {

// How many realtime channels one socket and one user may hold: every channel is checked against each
// committed change, so one client holding thousands turns every insert into thousands of frames.
// The per-user count spans all of the user's sockets.
class ChannelQuota {
public:
    ChannelQuota(int perSocket, int perUser) : m_perSocket(perSocket), m_perUser(perUser) {}

    int perSocket() const { return m_perSocket; }
    // Counts a channel of `userId`; false (and nothing counted) when the user holds its share.
    bool take(const QString& userId);
    void give(const QString& userId);

private:
    const int m_perSocket;
    const int m_perUser;
    QHash<QString, int> m_held;
};

}  // namespace zelmo::gateway
