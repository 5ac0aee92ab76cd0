#pragma once

#include <QObject>
#include <QPointer>

class QAbstractScrollArea;

namespace zelmo {

// Extra room at the end of a scroll area, so that what lies at its bottom can be scrolled up clear
// of a panel floating over the area's lower edge (the softphone's corner). The area keeps its whole
// size and its content still passes under the panel; only its scroll range grows. Qt recomputes the
// range whenever the content or the area changes size, and the extra room is added again each time.
class ScrollClearance : public QObject {
    Q_OBJECT
public:
    // Gives `area` room to scroll its end `pixels` higher than it could; 0 takes the room away.
    static void set(QAbstractScrollArea* area, int pixels);
    // The room given to `area`, in pixels.
    static int of(const QAbstractScrollArea* area);
    // Whether the content of `area`, scrolled to its own end, reaches further down than `depth`
    // pixels below the top of its viewport.
    static bool reaches(const QAbstractScrollArea* area, int depth);

private:
    explicit ScrollClearance(QAbstractScrollArea* area);

    void setPixels(int pixels);
    void rangeChanged(int maximum);
    void apply();
    // The room in the vertical scroll bar's own steps: pixels, or rows for a view that scrolls by item.
    int steps() const;

    QPointer<QAbstractScrollArea> m_area;
    int m_pixels = 0;
    int m_natural = 0;
    bool m_applying = false;
};

}  // namespace zelmo
