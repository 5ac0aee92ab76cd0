#pragma once

#include <QAbstractButton>

namespace zelmo {

class ElidedLabel;

// One template offered by the picker: its name in bold over its body in grey on at most two lines,
// the second one cut with an ellipsis when the body is longer (the whole body is then its tool tip).
// The option is as tall as its texts are at the width it is given.
class TemplatePickerOption : public QAbstractButton {
    Q_OBJECT
public:
    TemplatePickerOption(const QString& name, const QString& body, QWidget* parent = nullptr);

    ElidedLabel* preview() const { return m_preview; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ElidedLabel* m_preview;
};

}  // namespace zelmo
