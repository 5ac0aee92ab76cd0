/*
 * Lets a member pay a bill by sending a GCash reference number and a picture of the payment for
 * review. The constructor builds the form and listens to the payment settings, whose updates
 * rebuild the block that says where to pay. Choosing a file fills `m_proof` only after its size
 * and content pass. The form's check insists on that proof, and `submit()` then hands the bill's
 * amount and id, the reference and the picture to a job.
 */
#include "features/membership/presentation/pay_bill_dialog.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/membership/application/bill_payment_submit.h"
#include "features/membership/application/membership_providers.h"
#include "features/membership/presentation/membership_display.h"
#include "features/membership/presentation/widgets/detail_line.h"
#include "features/membership/presentation/widgets/form_fields.h"
#include "shared/providers/file_picker_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include "base/file_kind.h"

#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

using Display = MembershipDisplay;

// These only narrow what the picker offers; `chooseProof()` decides by the file's bytes.
const QStringList kImageTypes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                 QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("heic")};

}  // namespace

// The base class is initialised before the members, so the title reads `bill` before it is moved
// into `m_bill`. Past the initialiser list only `m_bill` holds the row.
PayBillDialog::PayBillDialog(state::ProviderContainer& container, Json bill, QWidget* parent)
    : FormScaffoldDialog(QStringLiteral("Pay ") + Display::text(bill, "bill_number").value_or(QString()), QStringLiteral("Submit for review"),
                         parent, container.read(uiClockProvider)),
      m_container(container),
      m_bill(std::move(bill)),
      m_reference(FormFields::text(QStringLiteral("GCash reference number"), QStringLiteral("GCash reference number is required"))),
      m_proofButton(new QPushButton(MaterialIcons::icon(u"upload", AppColors::brand()),
                                    QStringLiteral("Choose payment proof"))),
      m_proofError(new PlainLabel),
      m_account(new QWidget) {
    setFixedWidth(430);
    auto* account = new QVBoxLayout(m_account);
    account->setContentsMargins(0, 0, 0, 0);
    account->setSpacing(4);
    body()->addWidget(m_account);
    body()->addWidget(new DetailLine(QStringLiteral("Amount"), Display::money(Display::field(m_bill, "amount"))));
    m_reference->setMaxLength(FieldLimits::reference);
    addField(m_reference);
    StyleRoles::apply(m_proofButton, StyleRole::Outlined);
    // In a QDialog, an auto-default button can be triggered by Enter, which here would open the
    // file picker while the member is typing the reference.
    m_proofButton->setAutoDefault(false);
    body()->addWidget(m_proofButton);
    Typography::setTextColor(m_proofError, AppColors::danger());
    m_proofError->setFont(Typography::caption());
    m_proofError->setWordWrap(true);
    m_proofError->hide();
    body()->addWidget(m_proofError);
    // `submit()` dereferences `m_proof` without testing it, so it depends on this check having
    // passed.
    addCheck([this] {
        if (!m_proof) {
            showProofError(QStringLiteral("Choose a payment proof."));
        }
        return m_proof.has_value();
    });
    connect(m_proofButton, &QPushButton::clicked, this, &PayBillDialog::chooseProof);
    setSubmit([this] { return submit(); });
    // Comes after the layout is in place, because `showAccount()` clears and refills the layout of
    // `m_account`.
    m_settings = container.listen(membershipPaymentSettingsProvider, [this](const state::AsyncValue<Json>& settings) { showAccount(settings); },
                                  true);
}

void PayBillDialog::showAccount(const state::AsyncValue<Json>& settings) {
    QLayout* layout = m_account->layout();
    // `takeAt` hands over the item but does not delete its widget, so both are deleted here.
    // Without this, each settings update would add its lines below the old ones. The loop ends
    // when `takeAt(0)` returns null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto note = [&](const QString& text, bool warning) {
        auto* label = new PlainLabel(text);
        label->setWordWrap(true);
        if (warning) {
            Typography::setTextColor(label, AppColors::danger());
        } else {
            Typography::setMuted(label);
        }
        layout->addWidget(label);
    };
    // Tested first, so that a read still under way is not announced as a missing account.
    if (settings.isLoading()) {
        note(QStringLiteral("Reading the account to pay to…"), false);
        return;
    }
    // With no value this is a null row, which has no fields, so it falls into the warning branch
    // below.
    const Json row = settings.valueOrNull().value_or(Json());
    const std::optional<QString> number = Display::text(row, "account_number");
    // Only an explicit false turns the account off; a row without "is_active" still counts as
    // active. An empty account number is treated like a missing one. An error matters only inside
    // this branch: as long as a usable number is present, the account is shown.
    if (!number || Display::field(row, "is_active") == Json(false)) {
        note(settings.hasError() ? QStringLiteral("The account to pay to could not be read. Try again before paying.")
                                 : QStringLiteral("No payment account is set up yet. Ask the office before paying."),
             true);
        return;
    }
    layout->addWidget(new DetailLine(QStringLiteral("Pay to"), Display::text(row, "account_name").value_or(QStringLiteral("GCash"))));
    layout->addWidget(new DetailLine(QStringLiteral("GCash number"), *number));
    if (const std::optional<QString> instructions = Display::text(row, "instructions")) {
        note(*instructions, false);
    }
}

void PayBillDialog::chooseProof() {
    const std::optional<QString> path = m_container.read(filePickerProvider)->pickFile(QStringLiteral("Choose payment proof"), kImageTypes);
    // Cancelling the picker changes nothing: an earlier proof and any error on display both stay.
    if (!path) {
        return;
    }
    std::optional<PickedFile> picked;
    try {
        // An AppFailure from reading, such as for a file over the size limit, becomes the message
        // under the button. Other exceptions are not caught here.
        picked = PickedFile::read(*path, kMaxProofBytes, QStringLiteral("Choose an image of at most 10 MB."));
    } catch (const AppFailure& failure) {
        // The earlier choice, if any, stays.
        showProofError(failure.message());
        return;
    }
    // The server keeps a proof only when its bytes are a picture, whatever the file is called.
    if (!FileKind::isPicture(FileKind::of(picked->bytes))) {
        showProofError(QStringLiteral("That file is not a picture. Choose a PNG, JPEG, GIF, WebP or HEIC image of the payment."));
        return;
    }
    // Assigned only after every check, so a refused file never replaces a good earlier one. The
    // button then carries the file's name, and the error from a previous attempt goes away.
    m_proof = std::move(picked);
    m_proofButton->setText(m_proof->name);
    m_proofError->hide();
}

void PayBillDialog::showProofError(const QString& text) {
    m_proofError->setText(text);
    m_proofError->show();
}

// Not a coroutine itself: the form and the bill are read at the call, and the job's own task is
// returned for the caller to await.
QCoro::Task<> PayBillDialog::submit() {
    // The amount is read the same way as the one shown in the form, so the two agree. The
    // extension is what follows the last dot, so "receipt.final.png" gives "png" and a name
    // without a dot gives an empty text.
    return startSessionJob<BillPaymentSubmit>(m_container, ActionReporter(this),
                                              BillPaymentSubmit::Payment{.amount = Display::amount(Display::field(m_bill, "amount")),
                                                                         .billId = Display::text(m_bill, "id").value_or(QString()),
                                                                         .proofExtension = QFileInfo(m_proof->name).suffix(),
                                                                         .proofBytes = m_proof->bytes,
                                                                         .referenceNumber = m_reference->text()})
        ->result();
}

}  // namespace zelmo
