#pragma once

#include <QWidget>

namespace zelmo {

// One booking category's share: its name, a track filled from the left over count / max of its width
// (at least a sliver) in the first chart colour, and the count.
class CategoryBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameWidth = 150;
    static constexpr int kCountWidth = 48;
    static constexpr int kTrackHeight = 18;

    CategoryBar(const QString& name, int count, int max, QWidget* parent = nullptr);

    // The filled part's width for a track of `width`.
    static int filledWidth(int width, int count, int max);

private:
    class Track;
};

}  // namespace zelmo
