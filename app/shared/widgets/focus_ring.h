#pragma once

#include <QPointer>
#include <QWidget>

namespace zelmo {

// One rule for the whole application: the control that has the keyboard's focus, moved there by Tab
// or a shortcut, shows a ring round it, drawn just outside its edge in the theme's text colour, which
// stands out from the surface and from a filled button alike. A click gives focus without a ring.
// Text fields and drop-downs show their focus by their own border (the theme's style sheet).
class FocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 2;
    static constexpr int kGap = 1;

    // Installs the rule on the application, once.
    static void install();
    // The ring shown now, if any.
    static FocusRing* current();
    QWidget* target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusRing(QWidget* target);

    static void follow(QWidget* focused);
    void place();

    QPointer<QWidget> m_target;
};

}  // namespace zelmo
