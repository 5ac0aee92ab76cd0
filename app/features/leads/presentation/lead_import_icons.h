#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The line icons only the lead import shows: a cloud with an arrow up (upload) and a tray with an
// arrow down (download).
class LeadImportIcons {
public:
    LeadImportIcons() = delete;

    static QIcon upload(const QColor& color);
    static QIcon download(const QColor& color);
};

}  // namespace zelmo
