#pragma once

#include <QObject>

class QDialog;
class QWidget;

namespace zelmo {

// One rule for the whole application: while a modal dialog of this application is open, the window
// behind it is dimmed, so the dialog reads as one thing apart from the page under it.
class DialogBackdrop : public QObject {
    Q_OBJECT
public:
    static constexpr int kDimAlpha = 110;

    // Installs the rule on the application, once.
    static void install();

    // The dimming laid over the window behind `dialog`, while it is open.
    static QWidget* of(const QDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace zelmo
