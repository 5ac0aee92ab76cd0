#pragma once

#include "base/json.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QWebSocket>

#include <functional>
#include <optional>
#include <vector>

namespace zelmo::telsim {

// A bare WebSocket peer, so the stand-in is checked without the client under test.
class RawClient {
public:
    explicit RawClient(quint16 port) {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            frames.push_back(Json::parse(text.toStdString()));
            if (onFrame) {
                onFrame(frames.back());
            }
        });
        // As the client does: no path before the query.
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1?voice_sdk_id=abc").arg(port)));
        EXPECT_TRUE(testing::pumpUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }));
    }
    void send(const Json& frame) { m_socket.sendTextMessage(QString::fromStdString(frame.dump())); }
    bool waitFor(std::size_t count) {
        return testing::pumpUntil([&] { return frames.size() >= count; });
    }
    // The first frame with this method, waiting for it.
    std::optional<Json> waitForMethod(const char* method) {
        std::optional<Json> found;
        testing::pumpUntil([&] {
            for (const Json& frame : frames) {
                if (frame.value("method", Json()) == method) {
                    found = frame;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    std::vector<Json> frames;
    std::function<void(const Json&)> onFrame;

private:
    QWebSocket m_socket;
};

}  // namespace zelmo::telsim
