#pragma once

#include "features/telnyx_settings/domain/telnyx_settings.h"

#include <QWidget>

namespace zelmo {

// "Platform readiness": whether each thing the telephony needs is in place, with what was found.
class ReadinessCard : public QWidget {
    Q_OBJECT
public:
    explicit ReadinessCard(QWidget* parent = nullptr);

    void setSettings(const TelnyxSettings& settings);
    // "label|detail|ok" per row, for checks.
    QStringList rowTexts() const { return m_rows; }

private:
    QWidget* m_body;
    QWidget* m_rowsWidget = nullptr;
    QStringList m_rows;
};

}  // namespace zelmo
