#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace zelmo {

// A one-time secret shown for copying: selectable monospace text in a light, bordered box and a copy
// button that puts it on the clipboard (without a toast).
class CopyableSecret : public QFrame {
    Q_OBJECT
public:
    explicit CopyableSecret(const QString& secret, QWidget* parent = nullptr);

    QString text() const;
    QToolButton* copyButton() const { return m_copy; }

private:
    QLabel* m_text;
    QToolButton* m_copy;
};

}  // namespace zelmo
