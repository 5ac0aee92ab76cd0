/*
 * Shows a submitted payment beside its bill and lets the reviewer decide once the proof has been
 * tried. The constructor fills in the facts from the submission and leaves both decision buttons
 * disabled. ask() opens the dialog, starts loadProof() alongside, and waits for the dialog to end.
 * loadProof() enables the buttons according to whether a picture came out, and the button pressed
 * travels back to ask() as the dialog's result code.
 */
#include "features/membership/presentation/widgets/payment_review_dialog.h"

#include "core/theme/style_role.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "features/membership/application/membership_providers.h"
#include "features/membership/presentation/membership_display.h"
#include "features/membership/presentation/widgets/detail_line.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

using Display = MembershipDisplay;

// QDialog::Accepted is 1 and QDialog::Rejected is 0, so approving ends with 1, rejecting the
// payment with 2, and closing or pressing Escape with 0. The reject code must stay apart from 0,
// or dismissing the dialog would count as rejecting the payment.
constexpr int kApproved = QDialog::Accepted;
constexpr int kRejected = QDialog::Accepted + 1;
const QSize kProofArea(440, 360);

}  // namespace

PaymentReviewDialog::PaymentReviewDialog(state::ProviderContainer& container, Json submission, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_submission(std::move(submission)),
      m_proof(new PlainLabel(QStringLiteral("Loading the payment proof…"), this)),
      m_close(new QPushButton(QStringLiteral("Close"), this)),
      m_reject(new QPushButton(QStringLiteral("Reject"), this)),
      m_approve(new QPushButton(QStringLiteral("Approve"), this)) {
    // Read from the member, because the parameter was moved from in the initialiser list.
    const Json& bill = Display::field(m_submission, "member_bills");
    const QString billNumber = Display::text(bill, "bill_number").value_or(QStringLiteral("Bill"));
    setWindowTitle(QStringLiteral("Review payment"));
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(6);
    auto* heading = new PlainLabel(QStringLiteral("Review payment for ") + billNumber, this);
    heading->setFont(Typography::title());
    column->addWidget(heading);
    column->addWidget(new DetailLine(QStringLiteral("Member"), Display::memberName(m_submission), this));
    column->addWidget(new DetailLine(QStringLiteral("Bill"), billNumber, this));
    column->addWidget(new DetailLine(QStringLiteral("Bill amount"), Display::money(Display::field(bill, "amount")), this));
    column->addWidget(new DetailLine(QStringLiteral("Due"), Display::date(Display::field(bill, "due_date")), this));
    column->addWidget(new DetailLine(QStringLiteral("Amount paid"), Display::money(Display::field(m_submission, "amount")), this));
    column->addWidget(new DetailLine(QStringLiteral("GCash reference"),
                                     Display::text(m_submission, "reference_number").value_or(QStringLiteral("-")), this));
    column->addWidget(new DetailLine(QStringLiteral("Submitted"), Display::date(Display::field(m_submission, "submitted_at")), this));
    // Compares the amounts themselves, not their displayed texts. A difference only adds this
    // warning; it does not hold back Approve.
    if (Display::amount(Display::field(m_submission, "amount")) != Display::amount(Display::field(bill, "amount"))) {
        auto* mismatch = new PlainLabel(QStringLiteral("The amount paid differs from the bill's amount."), this);
        Typography::setTextColor(mismatch, AppColors::warning());
        column->addWidget(mismatch);
    }

    m_proof->setObjectName(QStringLiteral("paymentProof"));
    m_proof->setAlignment(Qt::AlignCenter);
    m_proof->setMinimumSize(kProofArea);
    Typography::setMuted(m_proof);
    column->addSpacing(8);
    column->addWidget(m_proof, 1);
    column->addSpacing(8);

    StyleRoles::apply(m_close, StyleRole::Outlined);
    // With autoDefault off on all three buttons, Enter does not press whichever one has the focus,
    // so no decision is made by a stray key while the proof loads.
    m_close->setAutoDefault(false);
    StyleRoles::apply(m_reject, StyleRole::Outlined);
    m_reject->setAutoDefault(false);
    m_approve->setAutoDefault(false);
    m_reject->setEnabled(false);
    m_approve->setEnabled(false);
    auto* footer = new QWidget(this);
    auto* buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    buttons->addWidget(m_reject);
    buttons->addWidget(m_approve);
    column->addWidget(footer);
    FitToWindow::keepBelowContent(footer);

    // This is QDialog's own reject(), which ends with code 0, not a rejection of the payment.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_reject, &QPushButton::clicked, this, [this] { done(kRejected); });
    connect(m_approve, &QPushButton::clicked, this, [this] { done(kApproved); });
}

QCoro::Task<std::optional<PaymentReviewDialog::Decision>> PaymentReviewDialog::ask() {
    open();
    // The task is not awaited: it runs up to its first wait and goes on by itself, so Close works
    // while the picture is still loading.
    loadProof();
    const int result = co_await whileAlive(this, dialogEnd(this));
    if (result == kApproved) {
        co_return Decision::approve;
    }
    // Whatever code is neither of the two decisions becomes an empty optional, which tells the
    // caller to leave the payment as it is.
    co_return result == kRejected ? std::optional(Decision::reject) : std::nullopt;
}

// Loads and decodes the proof, then settles which buttons may be used. A missing path, a failed
// download and bytes that are no readable image all leave `picture` null and take the same way
// out.
QCoro::Task<> PaymentReviewDialog::loadProof() {
    const std::optional<QString> path = Display::text(m_submission, "proof_path");
    QImage picture;
    if (path) {
        try {
            QCoro::Task<QByteArray> download = m_container.read(membershipRepositoryProvider)->paymentProof(*path);
            picture = QImage::fromData(co_await whileAlive(this, std::move(download)));
        } catch (const OwnerGone&) {
            // The dialog no longer exists here, so this must not fall into the catch below: the
            // code after it touches the dialog's widgets.
            throw;
        } catch (...) {
            // Said below as a picture that cannot be shown: the reviewer can only reject then.
        }
    }
    // Rejecting needs no picture, so it is enabled before the outcome is looked at.
    m_reject->setEnabled(true);
    if (picture.isNull()) {
        m_proof->setText(QStringLiteral("The payment proof could not be shown, so the payment cannot be approved."));
        Typography::setTextColor(m_proof, AppColors::danger());
        co_return;
    }
    // Fits the picture inside 440 × 360 without distortion: one of 1080 × 2400 is scaled by 0.15
    // to 162 × 360, and a small one is enlarged. The tool tip keeps the size before scaling.
    m_proof->setPixmap(QPixmap::fromImage(picture.scaled(kProofArea, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_proof->setToolTip(QStringLiteral("%1 × %2 pixels").arg(picture.width()).arg(picture.height()));
    m_approve->setEnabled(true);
    // Only from here on does Enter approve, when the picture is in view.
    m_approve->setDefault(true);
}

}  // namespace zelmo
