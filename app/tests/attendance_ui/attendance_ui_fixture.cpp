/*
 * Stands in for the attendance backend and wires up what the attendance pages need to run in a
 * test. The constructor installs a request handler that picks its answer by the end of the path
 * and, for the attendance table, by method and query. It reads the fixture's fields at each
 * request, so a test can change a reply between two loads. Timing in and out also update
 * `session`, which later requests then see. `start` builds the container with fixed values in
 * place of the live providers.
 */
#include "attendance_ui_fixture.h"

#include "features/attendance/application/attendance_providers.h"
#include "features/attendance/application/monitored_users_provider.h"

#include "core/notifications/toast_bar.h"
#include "shared/providers/file_saver_provider.h"
#include "state/override.h"

#include <ctime>

namespace zelmo::test {

using supabase::HttpRequest;
using supabase::HttpResponse;
using supabase::test::decodedQuery;
using supabase::test::jsonReply;

// The C library keeps its own copy of the zone, so tzset is needed for the new TZ to take effect.
DeskZone::DeskZone(const char* zone) : m_saved(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
}

DeskZone::~DeskZone() {
    // A null value means TZ was not set at all, which differs from set but empty, so it is removed
    // instead of written back.
    m_saved.isNull() ? qunsetenv("TZ") : qputenv("TZ", m_saved);
    tzset();
}

const QString AttendanceUiFixture::kOwnId = QStringLiteral("a0000000-0000-4000-8000-00000000000a");

AttendanceUiFixture::AttendanceUiFixture() : ScreenFixture(kOwnId) {
    // The two messengers are joined before the plugin takes one end and the client the other.
    engine::BinaryMessenger::link(app, platform);
    saverPlugin = std::make_unique<plugins::FileSaverPlugin>(platform, QDir(downloads.path()));
    saver = std::make_unique<FileSaverClient>(app);
    transport->handler = [this](const HttpRequest& request) -> HttpResponse {
        const QString path = request.url.path();
        const QString query = decodedQuery(request);
        if (path.endsWith(QLatin1String("/rpc/business_today"))) {
            return jsonReply(200, clock.now().toLocalTime().date().toString(Qt::ISODate).toStdString());
        }
        if (path.endsWith(QLatin1String("/rpc/attendance_rules"))) {
            // Null rules answer 404, which lets a test show the pages without them.
            return rules.is_null() ? jsonReply(404, {{"message", "unexpected"}}) : jsonReply(200, rules);
        }
        if (path.endsWith(QLatin1String("/rpc/current_attendance_session"))) {
            // No open session is an object whose id is null, not a bare null.
            return jsonReply(200, session.is_null() ? Json{{"id", nullptr}} : session);
        }
        if (path.endsWith(QLatin1String("/rpc/attendance_time_in"))) {
            if (!timeInReply.is_null()) {
                return jsonReply(400, timeInReply);
            }
            // Stored before replying, so the next request for the current session returns the same
            // row.
            session = sessionRow(QStringLiteral("new"), kOwnId, clock.now(), std::nullopt, std::nullopt, "active");
            return jsonReply(200, Json::array({session}));
        }
        if (path.endsWith(QLatin1String("/rpc/attendance_time_out"))) {
            // Only a successful reply with a positive count closes the session; a count of 0
            // leaves it open.
            if (timeOutStatus == 200 && timeOutReply.is_number_integer() && timeOutReply.get<int>() > 0) {
                session = nullptr;
            }
            return jsonReply(timeOutStatus, timeOutStatus == 200 ? timeOutReply : Json{{"message", "upstream failure"}});
        }
        if (path.endsWith(QLatin1String("/profiles"))) {
            return jsonReply(200, agents);
        }
        if (path.endsWith(QLatin1String("/attendance"))) {
            // Corrections share the path with the reads below, so the method has to be looked at
            // first.
            if (request.method == "PATCH") {
                return jsonReply(patchStatus, patchReply);
            }
            // Tested before the user filter, because a list query narrowed to one user could carry
            // both marks and would otherwise get the personal history.
            if (query.contains(QLatin1String("profiles!"))) {
                return jsonReply(listStatus, listStatus == 200 ? list : Json{{"message", "upstream failure"}});
            }
            return jsonReply(200, query.contains(QLatin1String("user_id=eq.")) ? history : day);
        }
        // An unforeseen path gets an error, so it cannot pass for an empty result.
        return jsonReply(404, {{"message", "unexpected"}});
    };
}

void AttendanceUiFixture::start(QSet<QString> timedIn) {
    startContainer({state::overrideWithValue(fileSaverProvider, saver.get()),
                    state::overrideWithValue(timedInUserIdsProvider, std::move(timedIn)),
                    state::overrideWithValue(monitoredUsersProvider,
                                             std::vector<Profile>{profile(kOwnId, QStringLiteral("Dana Demo"), AppRole::agent),
                                                                  profile(QStringLiteral("u2"), QStringLiteral("Ben Agent"), AppRole::agent)})});
}

Json AttendanceUiFixture::sessionRow(const QString& id, const QString& userId, const QDateTime& timeIn,
                                     const std::optional<QDateTime>& timeOut, std::optional<double> hours, const char* status,
                                     Json profile) {
    // The date is the local day of the time in, while the times are written in UTC. In a zone nine
    // hours ahead, 20:00 UTC on the 1st gives the date of the 2nd. A missing time out or hours
    // becomes a JSON null, with the key kept.
    Json row{{"id", id.toStdString()},
             {"user_id", userId.toStdString()},
             {"date", timeIn.toLocalTime().date().toString(Qt::ISODate).toStdString()},
             {"time_in", timeIn.toUTC().toString(Qt::ISODate).toStdString()},
             {"time_out", timeOut ? Json(timeOut->toUTC().toString(Qt::ISODate).toStdString()) : Json()},
             {"total_hours", hours ? Json(*hours) : Json()},
             {"status", status},
             {"auto_closed", std::string(status) == "auto_closed"},
             {"device_info", "Manual attendance"},
             {"ip_address", "10.20.0.7"}};
    // Without a profile the key is left out altogether, as in the personal history.
    if (!profile.is_null()) {
        row["profiles"] = profile;
    }
    return row;
}

std::optional<QString> AttendanceUiFixture::toastText() const {
    const QList<ToastBar*> shown = toasts();
    // With several toasts up, the last in the list is the one reported.
    return shown.isEmpty() ? std::nullopt : std::optional(shown.last()->message());
}

}  // namespace zelmo::test
