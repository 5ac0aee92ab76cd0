#pragma once

#include "functions/edge_function.h"
#include "records/analysis_queue.h"

namespace zelmo::gateway {

// "process-conversation-ai": {"call_id"} asks for a recorded call's analysis, {"voicemail_id"} for a
// message's processing (exactly one of the two, else 400). Answers the job's state; malformed,
// unknown and unreadable ids are one 404.
class ProcessConversationAiFunction final : public EdgeFunction {
public:
    explicit ProcessConversationAiFunction(AnalysisQueue& queue) : m_queue(queue) {}

    QString name() const override { return QStringLiteral("process-conversation-ai"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    AnalysisQueue& m_queue;
};

}  // namespace zelmo::gateway
