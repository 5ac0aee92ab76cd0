#pragma once

#include "features/softphone/presentation/phone_controls/softphone_line_state.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// How a PhoneNumberChip shows its number.
struct PhoneNumberChipOptions {
    std::optional<QString> label;  // a short qualifier before the number, such as "Primary"
    bool isDnc = false;
    bool smsOptedOut = false;
    bool compact = false;          // smaller text for dense tables
};

// A phone number as people read it, with a menu to call it, text it, see its call history or copy
// it. Do-not-call numbers are struck through and cannot be called or texted from here.
class PhoneNumberChip : public QWidget {
    Q_OBJECT
public:
    using Options = PhoneNumberChipOptions;

    PhoneNumberChip(state::ProviderContainer& container, routing::Router& router, const std::optional<QString>& number,
                    Options options = {}, QWidget* parent = nullptr);

    // Whether there is a number to show (otherwise the chip shows "--" and offers nothing).
    bool hasNumber() const { return !m_formatted.isEmpty(); }
    // Whether it can be called or texted; text that is no valid number is shown as written, marked
    // "not a dialable number", and offers no menu.
    bool isDialable() const { return m_dialable; }
    // Opens the number's menu at `globalPos`; tables that paint their numbers use a hidden chip for this.
    void openMenuAt(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class PhoneAction { call, sms, history, copy };

    void buildRow();
    void handle(PhoneAction action);
    QCoro::Task<> call(QString e164);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    std::optional<QString> m_number;
    QString m_formatted;
    bool m_dialable;
    Options m_options;
    SoftphoneLineState m_line;
    state::ProviderSubscription m_lineSubscription;
};

}  // namespace zelmo
