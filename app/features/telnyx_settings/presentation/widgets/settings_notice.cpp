/*
 * Builds the tinted notices shown with the settings: an icon, a coloured heading, a wrapped text
 * and, where there is one, a command to copy. The constructor does the layout for all of them,
 * while the static functions choose the icon, colour and wording for one situation each. They
 * return a new notice without giving it a parent, so the caller has to place it in a layout or
 * otherwise take ownership.
 */
#include "features/telnyx_settings/presentation/widgets/settings_notice.h"

#include "core/theme/theme_colors.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {

SettingsNotice::SettingsNotice(const QIcon& icon, const QColor& color, const QString& title, const QString& text,
                               const std::optional<QString>& command, QWidget* parent)
    : TintedBox(Tint{color, 0.08, 0.35, 8}, parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(new IconView(icon, color, 22, this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* heading = new PlainLabel(title, this);
    heading->setFont(Typography::strong());
    Typography::setTextColor(heading, color);
    column->addWidget(heading);
    auto* body = new PlainLabel(text, this);
    body->setWordWrap(true);
    column->addWidget(body);
    // Only a notice with a command gets this block. It is set in a fixed-width font and can be
    // selected with the mouse, so that the command can be copied into a terminal.
    if (command) {
        auto* code = new PlainLabel(*command, this);
        // The object name lets the command label be found among the notice's other labels.
        code->setObjectName(QStringLiteral("noticeCommand"));
        code->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        code->setWordWrap(true);
        code->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 8px; }")
                                .arg(ThemeColors::css(AppColors::withOpacity(ThemeColors::of(ColorRole::Scrim), 0.06))));
        column->addWidget(code);
    }
    row->addLayout(column, 1);
}

// Returns null when both keys are set, so the caller must check the result before using it.
// Otherwise the text and the command both come from the same list of missing names and cannot
// disagree about what is needed.
SettingsNotice* SettingsNotice::secrets(bool apiKeySet, bool webhookKeySet) {
    QStringList missing;
    if (!apiKeySet) {
        missing.append(QStringLiteral("TELNYX_API_KEY"));
    }
    if (!webhookKeySet) {
        missing.append(QStringLiteral("TELNYX_PUBLIC_KEY"));
    }
    if (missing.isEmpty()) {
        return nullptr;
    }
    // With both keys missing the command ends in "TELNYX_API_KEY=... TELNYX_PUBLIC_KEY=..."; the
    // dots are placeholders for the user to fill in, as the application has no values to offer.
    QStringList assignments;
    for (const QString& name : missing) {
        assignments.append(name + QStringLiteral("=..."));
    }
    // The verb follows the number of names: "TELNYX_API_KEY is set" for one, "TELNYX_API_KEY and
    // TELNYX_PUBLIC_KEY are set" for two, each after "Nothing will work until".
    const QString text = QStringLiteral("Nothing will work until ") + missing.join(QStringLiteral(" and ")) +
                         (missing.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) +
                         QStringLiteral(" set. Without the public key every webhook is rejected, which means call state "
                                        "never updates.");
    return new SettingsNotice(MaterialIcons::icon(u"key_off"), AppColors::danger(),
                              QStringLiteral("Telnyx secrets not set"), text,
                              QStringLiteral("supabase secrets set ") + assignments.join(QLatin1Char(' ')));
}

// Takes no settings and always returns a notice, so deciding whether it applies is left to the
// caller.
SettingsNotice* SettingsNotice::dlc() {
    return new SettingsNotice(MaterialIcons::icon(u"sms_failed"), AppColors::warning(),
                              QStringLiteral("10DLC not registered"),
                              QStringLiteral("US carriers filter unregistered A2P traffic, usually silently -- the API "
                                             "reports success and the message never arrives. Register the brand and "
                                             "campaign in the Telnyx portal before sending at volume."));
}

// Also unconditional: the caller must have found that the stored row changed under unsaved edits.
// The wording promises that those edits are kept and that saving overwrites the stored values, so
// the form's handling of a reload has to stay in line with it.
SettingsNotice* SettingsNotice::storedChanged() {
    return new SettingsNotice(MaterialIcons::icon(u"refresh"), AppColors::warning(),
                              QStringLiteral("Changed elsewhere"),
                              QStringLiteral("These settings were saved by someone else while you were editing. Your "
                                             "edits are kept; saving replaces the stored values with what is shown "
                                             "here."));
}

}  // namespace zelmo
