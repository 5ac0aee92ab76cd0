#pragma once

#include "features/auth/domain/profile.h"

#include <QFrame>

class QPushButton;

namespace zelmo {

// The account menu's list: who is signed in (name, e-mail, role), then "Profile", "Sign out" and
// "Exit app". Choosing an entry closes the list and reports the entry's value ("profile", "signout",
// "exit").
class AccountMenuPopup : public QFrame {
    Q_OBJECT
public:
    explicit AccountMenuPopup(const Profile& profile, QWidget* parent = nullptr);

    // The entry carrying `value`.
    QPushButton* entry(const QString& value) const;

signals:
    void chosen(const QString& value);

private:
    void addEntry(const QString& value, const QString& text, const QString& icon, bool danger);
};

}  // namespace zelmo
