#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

namespace zelmo {

class FilterChip;

// A wrapping row of filter chips, each standing for a value. With several allowed, the selection
// keeps the order in which values were picked; with one, picking a chip drops the other.
class ChipGroup : public QWidget {
    Q_OBJECT
public:
    explicit ChipGroup(bool multiple = true, QWidget* parent = nullptr);

    FilterChip* addChip(const QString& label, const QString& value);
    // The picked values, in the order they were picked.
    QStringList selectedValues() const { return m_selected; }
    void setSelectedValues(const QStringList& values);
    FilterChip* chip(const QString& value) const;

signals:
    void selectionChanged(const QStringList& values);

private:
    void onToggled(const QString& value, bool checked);

    bool m_multiple;
    QList<std::pair<QString, FilterChip*>> m_chips;
    QStringList m_selected;
};

}  // namespace zelmo
