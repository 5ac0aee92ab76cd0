#pragma once

#include "shared/widgets/tinted_box.h"

#include <QIcon>

#include <optional>

namespace zelmo {

// A tinted box with an icon at the top left and a muted, wrapping explanation beside it.
class InfoNote : public TintedBox {
    Q_OBJECT
public:
    // Blue with the i-in-a-circle icon unless told otherwise.
    explicit InfoNote(const QString& text, const QIcon& icon = {}, const std::optional<QColor>& color = std::nullopt,
                      QWidget* parent = nullptr);
};

}  // namespace zelmo
