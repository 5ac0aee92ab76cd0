/*
 * Turns a settings row into five checks and shows each as an icon, a label and the detail found.
 * setSettings() derives the checks afresh, builds a new grid and swaps it into the card that the
 * constructor made, so nothing from an earlier row remains. The same pass records every line as
 * text for rowTexts(), which keeps that list in step with the display.
 */
#include "features/telnyx_settings/presentation/widgets/readiness_card.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// One line of the card: what is checked, whether it holds, and the text shown beside it in either
// case.
struct Check {
    QString label;
    bool holds;
    QString detail;
};

// Uses the same test as isSet(), so the detail and the icon agree: an id of only spaces reads "Not
// configured" and counts as missing. An id that passes is returned as stored, untrimmed.
QString idOr(const std::optional<QString>& id) {
    return id && !id->trimmed().isEmpty() ? *id : QStringLiteral("Not configured");
}

bool isSet(const std::optional<QString>& id) { return id && !id->trimmed().isEmpty(); }

// A registered row reads "Approved" whatever the wording of its status. Otherwise the stored
// status is shown as it is, or "Not registered" when it is blank.
QString dlcDetail(const TelnyxSettings& settings) {
    if (settings.isDlcRegistered()) {
        return QStringLiteral("Approved");
    }
    return settings.dlcStatus.trimmed().isEmpty() ? QStringLiteral("Not registered") : settings.dlcStatus;
}

}  // namespace

ReadinessCard::ReadinessCard(QWidget* parent) : QWidget(parent), m_body(new QWidget) {
    WidgetSlot::layoutOf(m_body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(m_body, QMargins(20, 8, 20, 16), QStringLiteral("Platform readiness")));
}

void ReadinessCard::setSettings(const TelnyxSettings& settings) {
    const QString secret = QStringLiteral("Set as a Supabase secret");
    const Check checks[] = {
        {QStringLiteral("Telnyx API key"), settings.apiKeySet, settings.apiKeySet ? secret : QStringLiteral("Missing TELNYX_API_KEY")},
        {QStringLiteral("Webhook signing key"), settings.webhookKeySet,
         settings.webhookKeySet ? secret : QStringLiteral("Missing TELNYX_PUBLIC_KEY")},
        {QStringLiteral("Credential connection"), isSet(settings.connectionId), idOr(settings.connectionId)},
        {QStringLiteral("Messaging profile"), isSet(settings.messagingProfileId), idOr(settings.messagingProfileId)},
        {QStringLiteral("10DLC registration"), settings.isDlcRegistered(), dlcDetail(settings)},
    };
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(2, 1);
    // Emptied first, since the loop below appends and a second call would otherwise leave the
    // previous row's lines in the list.
    m_rows.clear();
    int line = 0;
    for (const Check& check : checks) {
        const QColor color = check.holds ? AppColors::success() : AppColors::danger();
        const auto glyph = check.holds ? u"check_circle" : u"error_outline";
        grid->addWidget(new IconView(MaterialIcons::icon(glyph, color), color, 18, rows), line, 0);
        auto* label = new PlainLabel(check.label, rows);
        label->setFont(Typography::strong());
        grid->addWidget(label, line, 1);
        auto* detail = new PlainLabel(check.detail, rows);
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Typography::setMuted(detail);
        grid->addWidget(detail, line, 2);
        // A missing API key, for example, gives "Telnyx API key|Missing TELNYX_API_KEY|missing".
        m_rows.append(check.label + QLatin1Char('|') + check.detail + (check.holds ? QStringLiteral("|ok") : QStringLiteral("|missing")));
        ++line;
    }
    // The finished grid replaces the previous one in a single step; on the first call m_rowsWidget
    // is still null.
    WidgetSlot::replace(m_body, m_rowsWidget, rows);
    m_rowsWidget = rows;
}

}  // namespace zelmo
