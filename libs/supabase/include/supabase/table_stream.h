#pragma once

#include "supabase/filter_value.h"
#include "supabase/realtime_client.h"
#include "supabase/request_executor.h"
#include "supabase/stream_filter.h"
#include "supabase/stream_rows.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo::supabase {

struct StreamOptions {
    QString table;
    QString schema = QStringLiteral("public");
    QStringList primaryKey{QStringLiteral("id")};
    // Only rows meeting this condition; `equals` is the shorter form of StreamFilter::eq. Set one.
    std::optional<StreamFilter> filter;
    std::optional<std::pair<QString, FilterValue>> equals;
    std::optional<QString> orderBy;
    bool ascending = false;
    std::optional<int> limit;
};

// A live list of a table's rows: a full read, then every change applied by primary key; each emission
// is the whole current list. With a filter, a row updated out of it leaves the list and deletes are
// heard whatever the filter's column (a delete names only the key). Reads again whenever the
// channel is re-joined after a reconnect. A failed
// read is reported and ends the stream, as does the server closing the channel; channel errors are
// reported and the channel recovers by itself. Destroying the stream leaves the channel; a stream
// must not outlive the client that made it.
class TableStream {
public:
    using DataCallback = std::function<void(const Json& rows)>;
    using ErrorCallback = std::function<void(std::exception_ptr error)>;

    TableStream(RequestExecutor& executor, RealtimeClient& realtime, StreamOptions options, DataCallback onData,
                ErrorCallback onError);
    ~TableStream();
    TableStream(const TableStream&) = delete;
    TableStream& operator=(const TableStream&) = delete;

    // Stops the stream and leaves its channel; no callback runs afterwards.
    void cancel();

private:
    std::optional<StreamFilter> condition() const;
    void listen(const std::optional<StreamFilter>& condition);
    // Reads the rows afresh and emits them; with `quietWhenUnchanged`, only when they differ from the
    // rows already emitted.
    QCoro::Task<> fetch(bool quietWhenUnchanged = false);
    void fail(std::exception_ptr error, bool end);
    void emitRows();
    // Apply a heard change to the rows, kept as well while a read is under way.
    void upsertRow(const Json& record);
    bool removeRow(const Json& record);

    struct HeardChange {
        Json record;
        bool removal = false;
    };

    RequestExecutor& m_executor;
    RealtimeClient& m_realtime;
    StreamOptions m_options;
    DataCallback m_onData;
    ErrorCallback m_onError;
    StreamRows m_rows;
    std::shared_ptr<RealtimeChannel> m_channel;
    quint64 m_fetchGeneration = 0;
    bool m_emitted = false;
    // Changes heard since the current read was sent, applied again on top of what it returns.
    bool m_reading = false;
    std::vector<HeardChange> m_heardWhileReading;
    // Set while the filtered binding has taken the update being dispatched (see listen()).
    bool m_updateInFilter = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::supabase
