#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace zelmo {

class PlainLabel;

// A form field for a few lines of plain text: a caption above the box, which is as tall as
// `lines` lines, and a muted helper line below it.
class TextArea : public QWidget {
    Q_OBJECT
public:
    TextArea(const QString& label, int lines, const QString& helper = {}, QWidget* parent = nullptr);

    QPlainTextEdit* input() const { return m_input; }
    QString text() const;
    void setText(const QString& text);
    // Refuses text past `characters` and says so under the box once the text is that long.
    void setMaxLength(int characters);

private:
    QPlainTextEdit* m_input;
    PlainLabel* m_limitNote = nullptr;
};

}  // namespace zelmo
