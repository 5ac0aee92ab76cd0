#pragma once

#include "features/softphone/presentation/phone_controls/hidden_number_menu.h"
#include "features/softphone/presentation/phone_controls/phone_number_chip.h"
#include "features/softphone/presentation/phone_controls/softphone_line_state.h"
#include "shared/widgets/data_cell.h"

#include "state/provider_container.h"

#include <QIcon>
#include <QObject>

#include <optional>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// The phone controls of a painted table: each row's quick-call button as an actions-cell button, and
// the number menu for a clicked number, behaving exactly as QuickCallButton and PhoneNumberChip do.
// The whole table follows the softphone through this one subscription; `lineChanged` asks the table
// to repaint its call buttons.
class TablePhoneControls : public QObject {
    Q_OBJECT
public:
    // `table` is where warnings and the number menu appear.
    TablePhoneControls(state::ProviderContainer& container, routing::Router& router, QWidget* table);

    bool isReady() const;
    // The call button of a row, reported as `id` when pressed: green and enabled when `number` is
    // dialable and not on the do-not-call list (grey while the softphone is not ready), `tooltip` while
    // a call can be placed.
    CellAction callAction(const QString& id, const std::optional<QString>& number, bool isDnc,
                          const QString& tooltip) const;
    // The same button for a number already judged (Phone::isDialable) when its row was read, so that
    // building thousands of rows parses no number.
    CellAction callAction(const QString& id, bool dialable, bool isDnc, const QString& tooltip) const;
    // What a press of that button does.
    void call(const std::optional<QString>& number);
    // The number's menu at `globalPos`, as the chip with `options` offers it.
    void openMenu(const std::optional<QString>& number, const PhoneNumberChipOptions& options, const QPoint& globalPos);

signals:
    void lineChanged();

private:
    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QWidget* m_table;
    SoftphoneLineState m_line;
    // Made once, so that unchanged rows compare equal and are not repainted.
    QIcon m_ready;
    QIcon m_notReady;
    HiddenNumberMenu m_menu;
    state::ProviderSubscription m_lineSubscription;
};

}  // namespace zelmo
