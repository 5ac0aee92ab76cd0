#pragma once

#include <QKeySequence>
#include <QString>

class QWidget;

namespace zelmo {

// The keys that work a call from anywhere in the main window, whatever has the focus: answer the
// ringing call, hang up (or decline the ringing one), hold and mute; and the key that moves the
// focus to the softphone's controls. Each control names its key in its tool tip.
class CallKeys {
public:
    CallKeys() = delete;

    static QKeySequence answer() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A); }
    static QKeySequence hangUp() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E); }
    static QKeySequence hold() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H); }
    static QKeySequence mute() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M); }
    static QKeySequence focusPhone() { return QKeySequence(Qt::Key_F6); }

    // "Mute (Ctrl+Shift+M)".
    static QString toolTip(const QString& action, const QKeySequence& key);
};

}  // namespace zelmo
