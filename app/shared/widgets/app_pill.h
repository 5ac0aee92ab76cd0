#pragma once

#include "shared/widgets/tinted_box.h"

#include <QIcon>

class QHBoxLayout;
class QLabel;

namespace zelmo {

class IconView;

// A small rounded status label in its colour, on the colour at 12% and outlined at 35%. A pill that
// follows a live status (presence, say) is changed in place rather than made again.
class AppPill : public TintedBox {
    Q_OBJECT
public:
    AppPill(const QString& label, const QColor& color, const QIcon& icon = {}, bool compact = false,
            QWidget* parent = nullptr);

    QString label() const { return m_label; }
    // Shows another label, colour and icon (none: no icon).
    void setLabel(const QString& label, const QColor& color, const QIcon& icon = {});

private:
    QString m_label;
    int m_iconSize;
    QHBoxLayout* m_row;
    IconView* m_icon = nullptr;
    QLabel* m_text;
};

}  // namespace zelmo
