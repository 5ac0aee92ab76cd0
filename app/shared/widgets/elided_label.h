#pragma once

#include <QLabel>

namespace zelmo {

// Text limited to a number of lines, the last one cut with an ellipsis when the text does not fit.
// A QLabel, so the application style sheet (and its roles such as "muted") colours it.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, int maxLines = 1, QWidget* parent = nullptr);

    // Whether the last call to paint had to cut the text.
    bool isElided() const { return m_elided; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The lines to show at `width`, the last one elided if needed.
    QStringList layoutLines(int width, bool* elided) const;

    int m_maxLines;
    bool m_elided = false;
};

}  // namespace zelmo
