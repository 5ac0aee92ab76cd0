#pragma once

#include <QObject>
#include <QRect>

class QDialog;
class QWidget;

namespace zelmo {

// One rule for the whole application: a dialog of this application fits inside the window it belongs
// to, a margin away from its edges, and scrolls its content inside itself when that is taller; a menu
// or pop-up opens inside that window (inside the screen when it is larger than the window). The
// window itself never changes size for a dialog.
class FitToWindow : public QObject {
    Q_OBJECT
public:
    static constexpr int kMargin = 16;

    // Installs the rule on the application, once.
    static void install();

    // The global rectangle a dialog or pop-up of `widget` may take up.
    static QRect boundsFor(const QWidget* widget);
    // Puts the dialog's content into a scrolling area of its own (once) and sizes and places it inside
    // its bounds.
    static void fitDialog(QDialog* dialog);
    // Fits a shown dialog again once its content changed (a message under a field), so its buttons stay
    // in view and no blank band stays under it; nothing for a dialog the rule has not fitted.
    static void refit(QDialog* dialog);
    // Marks the last widget of a dialog's layout (its row of buttons) to stay in view below the
    // scrolling content, so a form taller than the window can be saved without scrolling to its end.
    static void keepBelowContent(QWidget* footer);
    static void placePopup(QWidget* popup);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace zelmo
