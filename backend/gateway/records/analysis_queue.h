#pragma once

#include "db/identity.h"
#include "db/pg_connection.h"

#include <base/json.h>

#include <QString>

namespace zelmo::gateway {

// Asks for the automated analysis of a recorded call or the processing of a voicemail. A missing or
// failed job starts as "queued" for the AnalysisWorker; one in progress or finished is left as it is.
// Rights are checked as the caller, the job is written as the server. Each method answers the job's
// state ({"processing_status", and "analysis_id" for a call}) or throws a FunctionFailure.
class AnalysisQueue {
public:
    explicit AnalysisQueue(PgConnection& connection) : m_connection(connection) {}

    // 404 when the caller may not see the call's recordings; 409 when a start finds no unexpired recording.
    Json queueCall(const Identity& caller, const QString& callId);
    // 404 when the caller may not read the message.
    Json queueVoicemail(const Identity& caller, const QString& voicemailId);

private:
    PgConnection& m_connection;
};

}  // namespace zelmo::gateway
