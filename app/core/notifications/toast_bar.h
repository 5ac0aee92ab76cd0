#pragma once

#include "core/notifications/toast_kind.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace zelmo {

// The toast itself: the kind's icon and the message in white on the kind's colour, and an action's
// button at the end when it has one.
class ToastBar : public QWidget {
    Q_OBJECT
public:
    ToastBar(ToastKind kind, const QString& message, QWidget* parent = nullptr);
    // With a button labelled `actionLabel` at the end, unless the label is empty.
    ToastBar(ToastKind kind, const QString& message, const QString& actionLabel, QWidget* parent = nullptr);

    ToastKind kind() const { return m_kind; }
    QString message() const;
    // None when the toast has no action.
    QPushButton* actionButton() const { return m_action; }
    QColor color() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // The action's button was pressed.
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToastKind m_kind;
    QLabel* m_message;
    QPushButton* m_action = nullptr;
};

}  // namespace zelmo
