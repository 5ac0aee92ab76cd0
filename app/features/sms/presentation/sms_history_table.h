#pragma once

#include "features/sms/domain/sms_message.h"
#include "shared/widgets/data_table_host.h"
#include "shared/widgets/status_icons.h"

#include <QHash>
#include <QIcon>

#include <vector>

namespace zelmo {

// The SMS history's table: one painted row per message (no widget per cell), in the list's order.
// A click on a row asks for its detail, a click on the number for the number's menu. The "Agent"
// column is there only when the table is made with it.
class SmsHistoryTable : public DataTableHost {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 876;
    static constexpr int kRowHeight = 56;
    static constexpr int kMessageColumn = 1;
    static constexpr int kNumberColumn = 2;
    static constexpr int kStatusWidth = 150;

    SmsHistoryTable(bool showAgent, Clock& clock, QWidget* parent = nullptr);

    bool showsAgent() const { return m_showAgent; }

    void setMessages(const std::vector<SmsMessage>& messages);

signals:
    void messageClicked(const SmsMessage& message);

private:
    bool m_showAgent;
    QHash<QString, SmsMessage> m_messages;
    // Made once, so an unchanged row compares equal on a refresh and is not repainted.
    QIcon m_inbound;
    QIcon m_outbound;
    StatusIcons m_statusIcons;
};

}  // namespace zelmo
