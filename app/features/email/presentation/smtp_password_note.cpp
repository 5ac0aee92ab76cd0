/*
 * Shows a lock icon and a coloured line for whether a password is set, above a fixed explanation
 * and a command to copy. The constructor builds the fixed parts and ends in setPasswordSet(false),
 * so the note reads "not set" until told otherwise; each later call swaps the icon and rewrites
 * the line.
 */
#include "features/email/presentation/smtp_password_note.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {

SmtpPasswordNote::SmtpPasswordNote(QWidget* parent)
    : QWidget(parent), m_lock(nullptr), m_state(new PlainLabel) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(8);
    m_state->setFont(Typography::strong());
    stateRow->addWidget(m_state, 1);
    column->addLayout(stateRow);

    auto* explanation = new PlainLabel(
        QStringLiteral("The SMTP password is stored as a Supabase secret and read only by the send-booking-confirmation "
                       "function. It is not stored in the database and cannot be set or read from this screen -- if "
                       "the browser could read it, it would not be a secret."));
    explanation->setWordWrap(true);
    explanation->setFont(Typography::caption());
    Typography::setMuted(explanation);
    column->addWidget(explanation);

    auto* command = new PlainLabel(QStringLiteral("supabase secrets set SMTP_PASSWORD=your-app-password"));
    command->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Lets the command be marked and copied by mouse or keyboard.
    command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(command);
    // Comes last, since it needs the state row to be in the layout already.
    setPasswordSet(false);
}

void SmtpPasswordNote::setPasswordSet(bool set) {
    const QColor color = set ? AppColors::success() : AppColors::warning();
    // Deleting the old icon also takes it out of the row. On the first call the pointer is null
    // and nothing happens.
    delete m_lock;
    m_lock = new IconView(MaterialIcons::icon(set ? u"lock" : u"lock_open"), color, 18);
    // Relies on the state row being the first item of the column; anything added above it would
    // break this cast.
    static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout())->insertWidget(0, m_lock);
    m_state->setText(set ? QStringLiteral("Password is set") : QStringLiteral("Password is not set"));
    Typography::setTextColor(m_state, color);
}

QString SmtpPasswordNote::stateText() const { return m_state->text(); }

}  // namespace zelmo
