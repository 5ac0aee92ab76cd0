/*
 * Lists the twelve months as flat buttons in a modal dialog and returns the chosen one as a
 * number. ask() opens the dialog and suspends; a click stores the month and accepts, which ends
 * the wait. The number is then read back from the dialog, provided it still exists.
 */
#include "features/client_sheet/presentation/zelmo_sheet_month_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

ZelmoSheetMonthDialog::ZelmoSheetMonthDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Add a month"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(2);
    auto* heading = new PlainLabel(QStringLiteral("Add a month"), this);
    heading->setFont(Typography::title());
    column->addWidget(heading);
    column->addSpacing(8);
    for (std::size_t n = 0; n < kNames.size(); ++n) {
        auto* choice = new QPushButton(QString::fromLatin1(kNames[n]), this);
        choice->setFlat(true);
        // Push buttons in a dialog are auto-default, so Enter could otherwise choose a month by
        // accident.
        choice->setAutoDefault(false);
        connect(choice, &QPushButton::clicked, this, [this, n] {
            // Indexes start at 0 and months at 1: "MARCH" at index 2 gives 3. Stored before
            // accept(), because ask() reads it once the dialog has ended.
            m_chosen = int(n) + 1;
            accept();
        });
        column->addWidget(choice);
    }
}

QCoro::Task<std::optional<int>> ZelmoSheetMonthDialog::ask(QWidget* parent) {
    QPointer<ZelmoSheetMonthDialog> dialog = new ZelmoSheetMonthDialog(parent);
    dialog->open();
    auto finishing = deletedAfter(dialog, dialogEnd(dialog.data()));
    const int result = co_await std::move(finishing);
    std::optional<int> month;
    // The pointer turns null if the dialog was destroyed during the wait, for instance along with
    // its parent; that and a dismissal both answer none.
    if (dialog && result == QDialog::Accepted) {
        month = dialog->chosen();
    }
    co_return month;
}

}  // namespace zelmo
