#pragma once

#include "features/sms/domain/sms_message.h"

#include <QHash>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <vector>

namespace zelmo {

class Clock;
class DataTable;

// The SMS history's table: one painted row per message (no widget per cell), in the list's order.
// A click on a row asks for its detail, a click on the number for the number's menu. The "Agent"
// column is there only when the table is made with it.
class SmsHistoryTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 760;
    static constexpr int kRowHeight = 56;
    static constexpr int kMessageColumn = 1;
    static constexpr int kNumberColumn = 2;
    static constexpr int kStatusWidth = 150;

    SmsHistoryTable(bool showAgent, Clock& clock, QWidget* parent = nullptr);

    bool showsAgent() const { return m_showAgent; }
    DataTable* table() const { return m_table; }

    void setMessages(const std::vector<SmsMessage>& messages);
    void showLoading();
    void showError(const QString& message, std::function<void()> retry);

signals:
    void messageClicked(const SmsMessage& message);
    void numberClicked(const QString& number, const QPoint& globalPos);

private:
    const QIcon& statusIcon(const SmsStatus& status);

    bool m_showAgent;
    DataTable* m_table;
    QHash<QString, SmsMessage> m_messages;
    // Made once, so an unchanged row compares equal on a refresh and is not repainted.
    QIcon m_inbound;
    QIcon m_outbound;
    QHash<int, QIcon> m_statusIcons;
};

}  // namespace zelmo
