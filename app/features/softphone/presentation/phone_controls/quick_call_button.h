#pragma once

#include "features/softphone/presentation/phone_controls/softphone_line_state.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QToolButton>

#include <optional>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// A one-tap call icon for list rows: green when the softphone can call this number now, grey and
// explaining itself otherwise.
class QuickCallButton : public QToolButton {
    Q_OBJECT
public:
    // `tooltip` is the hover text while a call can be placed, such as "Call " and the person's name.
    QuickCallButton(state::ProviderContainer& container, routing::Router& router, const std::optional<QString>& number,
                    bool isDnc, const QString& tooltip, QWidget* parent = nullptr);

    bool isReady() const;

    // Whether the softphone can place a call now: registered and without a call up.
    static bool isReady(const SoftphoneLineState& line);
    // What a press does, for controls that paint the button instead of holding one: dials `number`
    // when `line` is ready and opens the calling page, otherwise warns why it cannot.
    static QCoro::Task<> press(QWidget* context, state::ProviderContainer& container, routing::Router& router,
                               SoftphoneLineState line, std::optional<QString> number);

private:
    void refresh();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    std::optional<QString> m_number;
    bool m_isDnc;
    QString m_tooltip;
    SoftphoneLineState m_line;
    state::ProviderSubscription m_lineSubscription;
};

}  // namespace zelmo
