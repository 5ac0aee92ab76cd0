#pragma once

#include <QString>

#include <vector>

namespace zelmo::seed {

// Someone who takes calls in the demo data.
struct StaffMember {
    QString id;
    QString email;
    QString role;
    QString line;  // the number their calls come from or go to
};

// A contact with the number calls reach it on (E.164).
struct ContactEntry {
    QString id;
    QString name;
    QString phone;
};

// Who the demo calls are between.
struct SeedPeople {
    std::vector<StaffMember> staff;
    std::vector<ContactEntry> contacts;

    const StaffMember* byEmail(const QString& email) const;
};

}  // namespace zelmo::seed
