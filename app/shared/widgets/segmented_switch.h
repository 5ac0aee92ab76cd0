#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace zelmo {

// A choice of one among a few views shown as joined buttons ("All calls" | "My calls"): the chosen
// part tinted in the brand colour. A click on another part asks for it (indexRequested); the
// switch shows whatever it is set to, so it always mirrors the stored choice.
class SegmentedSwitch : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedSwitch(const QStringList& labels, QWidget* parent = nullptr);

    int currentIndex() const;
    // Shows part `index` as chosen; emits nothing.
    void setCurrentIndex(int index);
    QPushButton* part(int index) const { return m_parts.value(index); }

signals:
    void indexRequested(int index);

private:
    QButtonGroup* m_group;
    QList<QPushButton*> m_parts;
    int m_shown = 0;
};

}  // namespace zelmo
