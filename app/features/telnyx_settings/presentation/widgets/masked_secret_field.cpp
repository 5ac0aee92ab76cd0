/*
 * Shows whether a secret is set as a caption, a boxed value with a status pill, and a note below.
 * The constructor builds the fixed frame and leaves value, note and pill empty; setState() fills
 * all three together and must be called before the field says anything. It can be called again
 * whenever the state changes.
 */
#include "features/telnyx_settings/presentation/widgets/masked_secret_field.h"

#include "core/theme/style_role.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// A fixed run of bullets, so its length says nothing about the length of the secret.
const QString kBullets = QStringLiteral("••••••••••••");

}  // namespace

MaskedSecretField::MaskedSecretField(const QString& label, const QString& missingCommand, QWidget* parent)
    : QWidget(parent), m_missingCommand(missingCommand), m_value(new PlainLabel), m_note(new PlainLabel),
      m_pillSlot(new QWidget) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new PlainLabel(label, this);
    caption->setFont(Typography::strong());
    column->addWidget(caption);
    auto* box = new QFrame(this);
    StyleRoles::apply(box, StyleRole::Card);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(new IconView(MaterialIcons::icon(u"key"), AppColors::muted(), 18, box));
    row->addWidget(m_value, 1);
    WidgetSlot::layoutOf(m_pillSlot);
    row->addWidget(m_pillSlot);
    column->addWidget(box);
    m_note->setWordWrap(true);
    m_note->setFont(Typography::caption());
    Typography::setMuted(m_note);
    column->addWidget(m_note);
}

// With isSet true and lastFour "1234", the value reads as the bullets followed by 1234; without
// lastFour it is the bullets alone. When isSet is false, lastFour is ignored and the note shows
// the command given to the constructor.
void MaskedSecretField::setState(bool isSet, const std::optional<QString>& lastFour) {
    // Starting from a fresh body font each time keeps the wide letter spacing of the masked value
    // from carrying over to "Not set".
    QFont font = Typography::body();
    if (isSet) {
        m_value->setText(kBullets + lastFour.value_or(QString()));
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        Typography::setTextColor(m_value, AppColors::muted());
        m_note->setText(QStringLiteral("Stored as a Supabase secret"));
        m_pillText = QStringLiteral("SERVER SIDE");
    } else {
        m_value->setText(QStringLiteral("Not set"));
        Typography::setTextColor(m_value, AppColors::danger());
        m_note->setText(m_missingCommand);
        m_pillText = QStringLiteral("MISSING");
    }
    m_value->setFont(font);
    // The pill is rebuilt on each call and swapped for the previous one, which m_pill must name
    // for the next swap.
    auto* pill = new AppPill(m_pillText, isSet ? AppColors::info() : AppColors::danger(), {}, true);
    WidgetSlot::replace(m_pillSlot, m_pill, pill);
    m_pill = pill;
}

// These return what is on display: value() gives the masked text or "Not set", not the secret.
QString MaskedSecretField::value() const { return m_value->text(); }
QString MaskedSecretField::note() const { return m_note->text(); }
QString MaskedSecretField::pill() const { return m_pillText; }

}  // namespace zelmo
