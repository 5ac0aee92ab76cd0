#pragma once

#include "shared/widgets/tinted_box.h"

#include <QIcon>
#include <QString>

#include <optional>

namespace zelmo {

// A tinted notice on the settings page: an icon, a bold title, the text and, when given, a command
// to copy in selectable monospace text.
class SettingsNotice : public TintedBox {
    Q_OBJECT
public:
    SettingsNotice(const QIcon& icon, const QColor& color, const QString& title, const QString& text,
                   const std::optional<QString>& command = std::nullopt, QWidget* parent = nullptr);

    // The notice about missing server secrets, or none when both are set.
    static SettingsNotice* secrets(bool apiKeySet, bool webhookKeySet);
    // The notice about unregistered 10DLC traffic.
    static SettingsNotice* dlc();
    // The notice that the stored settings changed elsewhere while the form held edits.
    static SettingsNotice* storedChanged();
};

}  // namespace zelmo
