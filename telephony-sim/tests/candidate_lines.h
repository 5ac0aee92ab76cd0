#pragma once

#include <QString>
#include <QStringList>

namespace zelmo::telsim {

// Takes the candidate lines out of a session description, as a trickling peer would send it; the
// candidates (without "a=") go to `candidates` when given.
inline QString withoutCandidates(const QString& sdp, QStringList* candidates = nullptr) {
    QStringList kept;
    for (const QString& line : sdp.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("a=candidate:"))) {
            if (candidates) {
                *candidates << line.mid(2);
            }
        } else if (line != QLatin1String("a=end-of-candidates")) {
            kept << line;
        }
    }
    return kept.join(QStringLiteral("\r\n"));
}

}  // namespace zelmo::telsim
