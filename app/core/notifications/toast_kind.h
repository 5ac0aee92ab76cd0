#pragma once

namespace zelmo {

// What a toast reports; the kind fixes its colour and icon.
enum class ToastKind { success, error, warning, info };

}  // namespace zelmo
