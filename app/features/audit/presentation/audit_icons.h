#pragma once

#include "features/audit/domain/audit_entry.h"

#include <QColor>
#include <QIcon>

namespace zelmo {

// The line icons of the audit log: one per kind of action, and the page's own marks. Marks other
// pages already draw come from their sets, so one meaning looks the same everywhere.
class AuditIcons {
public:
    enum class Glyph { priority, receipt, search, refresh };

    AuditIcons() = delete;

    static QIcon icon(AuditEntry::Mark mark, const QColor& color);
    static QIcon icon(Glyph glyph, const QColor& color);
};

}  // namespace zelmo
