#pragma once

#include "features/routing/domain/holiday.h"

#include <QWidget>

class QToolButton;

namespace zelmo {

// One holiday in the list: a calendar mark (grey once past), its name and what it applies to, and
// a button that removes it.
class HolidayRow : public QWidget {
    Q_OBJECT
public:
    // `numberText`: the formatted number it applies to, empty when that number is not listed.
    HolidayRow(const Holiday& holiday, bool past, const QString& numberText, QWidget* parent = nullptr);

    // The date as 12/25/2026, then "All numbers" or the number, then "Past", leaving out empty parts.
    static QString subtitle(const Holiday& holiday, bool past, const QString& numberText);

    QToolButton* removeButton() const { return m_remove; }

signals:
    void removeRequested();

private:
    QToolButton* m_remove;
};

}  // namespace zelmo
