#pragma once

#include <QLabel>

namespace zelmo {

// Text limited to a number of lines, the last one cut with an ellipsis when the text does not fit;
// a cut text shows whole in the label's tool tip. A QLabel, so the application style sheet (and its
// roles such as "muted") colours it.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, int maxLines = 1, QWidget* parent = nullptr);

    // Whether the last call to paint had to cut the text.
    bool isElided() const { return m_elided; }
    // A one-line text too wide for the label is drawn smaller, down to `smallest` times its font's
    // size, before it is cut.
    void shrinkToFit(qreal smallest) { m_smallest = smallest; }
    // A word wider than the line (a long name without spaces) breaks where the line ends instead of
    // being cut, so the words after it still show.
    void breakLongWords(bool on = true) { m_breakLongWords = on; updateGeometry(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The lines to show at `width` in `font`, the last one elided if needed.
    QStringList layoutLines(const QFont& font, int width, bool* elided) const;
    // The label's font, made smaller as far as allowed for one line of text to fit `width`.
    QFont fittedFont(int width) const;

    int m_maxLines;
    qreal m_smallest = 1;
    bool m_elided = false;
    bool m_breakLongWords = false;
};

}  // namespace zelmo
