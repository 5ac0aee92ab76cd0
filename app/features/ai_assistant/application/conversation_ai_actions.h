#pragma once

#include "state/provider_container.h"

#include <QCoroTask>
#include <QString>

namespace zelmo {

// What the analysis dialog asks of the backend. Each runs to its end and then re-reads the call's
// analysis, whatever happens meanwhile to the view that started it; a failure reaches whoever awaits.

// Starts (or starts again) the analysis of the recorded call with this call-log id.
QCoro::Task<> requestCallAnalysis(state::ProviderContainer& container, QString callLogId);

// Marks the call's analysis as reviewed by the signed-in user.
QCoro::Task<> markCallAnalysisReviewed(state::ProviderContainer& container, QString callLogId, QString analysisId);

}  // namespace zelmo
