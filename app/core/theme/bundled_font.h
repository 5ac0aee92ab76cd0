#pragma once

#include <QString>

namespace zelmo {

// A font the application brings along. It is loaded from the folder "fonts" beside the program
// (where the Windows build puts it) or from the system's font folder, or else found among the
// installed families.
class BundledFont {
public:
    BundledFont() = delete;

    // The loaded font's family name; empty when the font is nowhere to be found.
    static QString load(const QString& fileName, const QString& systemFolder, const QString& family);
};

}  // namespace zelmo
