#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zelmo::telsim {
class SeededRandom;
}

namespace zelmo::seed {

// The words of the demo data: people's names, call notes, and what an automated analysis of a call
// or a voicemail says. Fixed lists, picked with the seed's random source.
class DemoCatalog {
public:
    static const QStringList& firstNames();
    static const QStringList& lastNames();
    static const QStringList& companies();
    static const QStringList& dispositions();
    static const QStringList& callNotes();

    // The analysis columns of one call by their column names, with "topics" and "action_items", as
    // the analysis worker copies them (callbacks after `endedAt`).
    static Json callAnalysis(telsim::SeededRandom& random, const QDateTime& endedAt);
    // A voicemail's processed columns by their column names; `lowConfidence` gives a transcription
    // confidence under 0.65.
    static Json voicemailResult(telsim::SeededRandom& random, bool lowConfidence);
};

}  // namespace zelmo::seed
