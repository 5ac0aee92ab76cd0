/*
 * Checks how the users table loads avatar pictures, using a small HTTP server on the loopback that
 * counts requests per path. The test fills the table with users whose addresses differ in kind,
 * pumps the event loop until the picture arrives, and looks for red pixels in a grab of the table.
 * The request counts then show that a picture is fetched once and a failed one is not asked for
 * again. Server and table share one thread, so nothing is answered unless events are pumped.
 */
#include "features/auth/domain/profile.h"
#include "features/users/presentation/users_table.h"
#include "testing/event_loop.h"

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <map>

using namespace zelmo;
using zelmo::testing::pumpUntil;

namespace {

// A picture host on the loopback: "/red.png" is a red square, anything else is not found. Counts the
// requests per path.
class PictureHost : public QObject {
public:
    PictureHost() {
        QImage red(64, 48, QImage::Format_RGB32);
        red.fill(Qt::red);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        // No port is given, so the system picks a free one; url reads it back, which works only
        // after this call.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is drained each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(*socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path)); }

    std::map<QByteArray, int> requests;

private:
    void answer(QTcpSocket& socket) {
        const QByteArray head = socket.readAll();
        // In "GET /red.png HTTP/1.1" the second piece is the path; value gives an empty array when
        // there is none.
        const QByteArray path = head.split(' ').value(1);
        ++requests[path];
        const bool found = path == "/red.png";
        const QByteArray body = found ? m_png : QByteArray("missing");
        socket.write((found ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                     QByteArray("Content-Length: ") + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Pending bytes are still written before the socket closes, and the disconnected signal
        // then deletes it.
        socket.disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_png;
};

Profile user(const char* id, const QString& avatarUrl) {
    Json row{{"id", id}, {"full_name", std::string("User ") + id}, {"email", std::string(id) + "@example.com"},
             {"role", "agent"}, {"presence", "available"}};
    // A null string leaves the key out of the row altogether, whereas an empty but non-null one
    // would be stored.
    if (!avatarUrl.isNull()) {
        row["avatar_url"] = avatarUrl.toStdString();
    }
    return Profile::fromMap(row);
}

// Whether the name cell of `row` shows the red picture (its avatar sits at the cell's left).
bool showsPicture(UsersTable& table, int row) {
    const QImage shot = table.view()->viewport()->grab().toImage();
    const QRect cell = table.view()->visualRect(table.view()->model()->index(row, UsersTable::name));
    for (int x = cell.left(); x < cell.left() + 80; ++x) {
        // The grab may have more pixels than the viewport has units on a scaled display. At twice
        // the size, x = 10 reads pixel 20.
        const QColor pixel = shot.pixelColor(x * shot.width() / table.view()->viewport()->width(),
                                             cell.center().y() * shot.height() / table.view()->viewport()->height());
        // The margins allow for smoothing when the picture is scaled, while still demanding a
        // clear red.
        if (pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60) {
            return true;
        }
    }
    return false;
}

TEST(UsersTableAvatars, RowsShowTheirPictureOnceItArrivesAndInitialsOtherwise) {
    PictureHost host;
    UsersTable table;
    table.resize(1100, 400);
    table.show();
    // Five cases: a good address, the same one with a leading space, one that answers 404, none at
    // all, and a file address. The space must not count as a different picture, as the single
    // request for the red one shows.
    table.setUsers({user("ann", host.url("/red.png")), user("ben", QStringLiteral(" ") + host.url("/red.png")),
                    user("mia", host.url("/gone.png")), user("dan", QString()), user("eve", QStringLiteral("file:///etc/passwd"))},
                   QStringLiteral("dan"), {});
    EXPECT_FALSE(showsPicture(table, 0)) << "initials while the picture is on its way";

    // Each poll grabs the table afresh, so the picture is noticed as soon as painting uses it.
    ASSERT_TRUE(pumpUntil([&] { return showsPicture(table, 0); }));
    EXPECT_TRUE(showsPicture(table, 1)) << "a second row of the same picture";
    // Without this wait, the initials in Mia's row could merely mean that her request had not gone
    // out yet.
    ASSERT_TRUE(pumpUntil([&] { return host.requests["/gone.png"] == 1; }));
    for (int row : {2, 3, 4}) {
        EXPECT_FALSE(showsPicture(table, row)) << row;
    }
    EXPECT_EQ(host.requests["/red.png"], 1) << "one download for every avatar of one address";

    // Painting again asks no one: the picture is kept, the failure remembered.
    table.setUsers({user("ann", host.url("/red.png")), user("mia", host.url("/gone.png"))}, QStringLiteral("dan"), {});
    EXPECT_TRUE(showsPicture(table, 0));
    EXPECT_EQ(host.requests["/red.png"], 1);
    EXPECT_EQ(host.requests["/gone.png"], 1);
    // Indexing the map adds missing keys, but the checks above use only the two paths already
    // requested, so a third key would mean an unexpected fetch.
    EXPECT_EQ(host.requests.size(), 2u) << "only http(s) addresses are fetched";
}

}  // namespace
