#pragma once

#include <QString>

#include <functional>

namespace zelmo {

// A button a toast may carry ("Open folder"): pressing it runs `run` and closes the toast. A toast
// without a label has none.
struct ToastAction {
    QString label;
    std::function<void()> run;
};

}  // namespace zelmo
