#pragma once

#include "state/notifier.h"

#include <QString>

namespace zelmo {

// The supervisors' name search, kept across visits of the page. It belongs to whoever typed it:
// another user (or a new role) starts with none.
class AttendanceSearchNotifier : public state::Notifier<QString> {
public:
    QString build(state::Ref& ref) override;
    void set(const QString& term) { setState(term); }
};

}  // namespace zelmo
