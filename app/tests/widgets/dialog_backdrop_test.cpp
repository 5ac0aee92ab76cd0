// The window behind an open dialog is dimmed, also when a dialog opens over another one (a date
// picker over the call outcome), and the dimming goes with its dialog.
#include "shared/widgets/action_dialog.h"
#include "shared/widgets/dialog_backdrop.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

class Question : public ActionDialog {
public:
    explicit Question(QWidget* parent) : ActionDialog(QStringLiteral("Sure?"), QStringLiteral("No"), QStringLiteral("Yes"), parent) {
        setModal(true);
    }
};

TEST(DialogBackdropTest, ADialogOpenedOverAnotherDimsItAndItsDimmingGoesWithIt) {
    DialogBackdrop::install();
    QWidget window;
    window.resize(800, 600);
    for (int i = 0; i < 3; ++i) {
        new QLabel(QStringLiteral("row"), &window);
    }
    window.show();

    auto* outer = new Question(&window);
    outer->show();
    const QWidget* behindOuter = DialogBackdrop::of(outer);
    ASSERT_TRUE(behindOuter);
    EXPECT_EQ(behindOuter->parentWidget(), &window);

    auto* inner = new Question(outer);
    inner->show();
    const QWidget* behindInner = DialogBackdrop::of(inner);
    ASSERT_TRUE(behindInner);
    EXPECT_EQ(behindInner->parentWidget(), outer);
    EXPECT_EQ(DialogBackdrop::of(outer), behindOuter);

    inner->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(DialogBackdrop::of(inner));
    EXPECT_EQ(DialogBackdrop::of(outer), behindOuter);
    delete outer;
}

// Qt's ready-made dialogs (the file picker) dim the window as the program's own do; one that is not
// modal leaves it as it is.
TEST(DialogBackdropTest, EveryModalDialogOverTheWindowDimsIt) {
    DialogBackdrop::install();
    QWidget window;
    window.resize(800, 600);
    window.show();

    QFileDialog picker(&window);
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setModal(true);
    picker.show();
    const QWidget* behind = DialogBackdrop::of(&picker);
    ASSERT_TRUE(behind);
    EXPECT_EQ(behind->geometry(), window.rect());
    picker.hide();

    auto* aside = new Question(&window);
    aside->setModal(false);
    aside->show();
    EXPECT_FALSE(DialogBackdrop::of(aside));
    delete aside;
}

}  // namespace
