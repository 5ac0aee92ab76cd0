#pragma once

#include "features/softphone/domain/softphone_state.h"

#include <QWidget>

#include <functional>

namespace zelmo::detail {

// The dock's body without a call: what went wrong, the caller ID, whether calls can come in, and
// the ways to dial or reconnect.
class IdlePanel : public QWidget {
    Q_OBJECT
public:
    IdlePanel(const SoftphoneState& state, std::function<void()> onDialer, std::function<void()> onReconnect,
              QWidget* parent = nullptr);
};

}  // namespace zelmo::detail
