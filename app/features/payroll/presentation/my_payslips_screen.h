#pragma once

#include "features/payroll/domain/payroll_item.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QWidget>

#include <vector>

class QPushButton;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class PageBody;

// The page at "/my-payslips": the signed-in user's released payslips, newest period first, with
// their totals. Not behind the payroll passcode; the backend gives each user only their own.
class MyPayslipsScreen : public QWidget {
    Q_OBJECT
public:
    MyPayslipsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    QPushButton* refreshButton() const { return m_refresh; }
    QWidget* content() const { return m_content; }

private:
    void show(const state::AsyncValue<std::vector<PayrollItem>>& payslips);
    QWidget* list(const std::vector<PayrollItem>& payslips) const;

    state::ProviderContainer& m_container;
    QPushButton* m_refresh;
    QWidget* m_contentSlot;
    QWidget* m_content = nullptr;
    state::ProviderSubscription m_payslips;
};

}  // namespace zelmo
