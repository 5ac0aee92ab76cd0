#pragma once

#include "core/notifications/toast_kind.h"

#include <QWidget>

class QLabel;

namespace zelmo {

// The toast itself: the kind's icon and the message in white on the kind's colour.
class ToastBar : public QWidget {
    Q_OBJECT
public:
    ToastBar(ToastKind kind, const QString& message, QWidget* parent = nullptr);

    ToastKind kind() const { return m_kind; }
    QString message() const;
    QColor color() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToastKind m_kind;
    QLabel* m_message;
};

}  // namespace zelmo
