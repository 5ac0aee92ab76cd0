#pragma once

#include "screen_fixture.h"

#include "base/json.h"
#include "engine/binary_messenger.h"
#include "platform/file_saver_client.h"
#include "plugins/file_saver_plugin.h"

#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace zelmo::test {

// The desk's own time zone while it lives, put back after.
class DeskZone {
public:
    explicit DeskZone(const char* zone);
    ~DeskZone();
    DeskZone(const DeskZone&) = delete;
    DeskZone& operator=(const DeskZone&) = delete;

private:
    QByteArray m_saved;
};

// The attendance pages over a fake backend: the procedures answer from `session` (the open session,
// null for none), `timeOutReply` and `timeInReply`; the supervisors' list, the personal history and
// the day's rows come from the arrays below. The timed-in set is a fixed value; saved files land in
// `downloads`.
class AttendanceUiFixture : public ScreenFixture {
protected:
    static const QString kOwnId;

    AttendanceUiFixture();

    void start(QSet<QString> timedIn = {});
    static Json sessionRow(const QString& id, const QString& userId, const QDateTime& timeIn, const std::optional<QDateTime>& timeOut,
                           std::optional<double> hours, const char* status, Json profile = nullptr);
    // The text of the toast on screen, or none.
    std::optional<QString> toastText() const;

    Json rules = nullptr;  // the backend's attendance rules; null: not to be had
    Json patchReply = Json::array();
    int patchStatus = 200;
    Json session = nullptr;
    Json timeInReply;      // null: the opened session (and `session` becomes it)
    Json timeOutReply = 1;
    int timeOutStatus = 200;
    Json list = Json::array();
    Json history = Json::array();
    Json agents = Json::array();
    Json day = Json::array();
    int listStatus = 200;

    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    QTemporaryDir downloads;
    std::unique_ptr<plugins::FileSaverPlugin> saverPlugin;
    std::unique_ptr<FileSaverClient> saver;
};

}  // namespace zelmo::test
