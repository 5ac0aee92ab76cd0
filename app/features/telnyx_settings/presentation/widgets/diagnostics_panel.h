#pragma once

#include "features/telnyx_settings/domain/diagnostic_result.h"

#include <QWidget>

#include <vector>

namespace zelmo {

// The results of the last diagnostics run under its title, each passed or failed with its detail.
class DiagnosticsPanel : public QWidget {
    Q_OBJECT
public:
    DiagnosticsPanel(const QString& title, const std::vector<DiagnosticResult>& results, QWidget* parent = nullptr);
};

}  // namespace zelmo
