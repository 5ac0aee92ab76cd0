#pragma once

#include "features/leads/domain/lead_batch.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QWidget>

#include <vector>

class QToolButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class TextField;

// The leads table's filters: the name or phone search, the batch, the outcome and "Callbacks only".
// Each control writes its filter at once and opens showing the value in force.
class LeadFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit LeadFilterBar(state::ProviderContainer& container, QWidget* parent = nullptr);

    TextField* search() const { return m_search; }
    AppDropdown* batch() const { return m_batch; }
    AppDropdown* status() const { return m_status; }
    QToolButton* callbacksOnly() const { return m_callbacksOnly; }

private:
    void showBatches(const state::AsyncValue<std::vector<LeadBatch>>& batches);
    void showBatchFilter();
    void showCallbacksOnly(bool on);

    state::ProviderContainer& m_container;
    TextField* m_search;
    AppDropdown* m_batch;
    AppDropdown* m_status;
    QToolButton* m_callbacksOnly;
    state::ProviderSubscription m_batches;
    std::vector<state::ProviderSubscription> m_filters;
};

}  // namespace zelmo
