#pragma once

#include <QObject>

class QPlainTextEdit;

namespace zelmo {

// Holds a multi-line box to a number of characters, as a line edit's max length does: what is typed
// or pasted past the limit is dropped where it went in, and text set longer is cut at its end.
class PlainTextLimit : public QObject {
    Q_OBJECT
public:
    // Limits `box` (the limit lives as long as the box); a second call changes the limit.
    static PlainTextLimit* apply(QPlainTextEdit* box, int characters);
    // The limit on `box`, or 0 when it has none.
    static int of(const QPlainTextEdit* box);

    int characters() const { return m_characters; }

signals:
    // The text reached the limit (true) or dropped below it (false).
    void reachedChanged(bool reached);

private:
    PlainTextLimit(QPlainTextEdit* box, int characters);
    void enforce();

    QPlainTextEdit* m_box;
    int m_characters;
    bool m_reached = false;
};

}  // namespace zelmo
