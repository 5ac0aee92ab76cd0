#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace zelmo {

// Records as lines of one card, in the order given: each line a title over a muted subtitle, with
// an optional control at its end.
class RecordList : public QWidget {
    Q_OBJECT
public:
    struct Line {
        QString title;
        QString subtitle;
        QWidget* trailing = nullptr;  // taken over by the list
    };

    explicit RecordList(const QList<Line>& lines, QWidget* parent = nullptr);
};

}  // namespace zelmo
