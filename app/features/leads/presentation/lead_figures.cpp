/*
 * Counts a list of leads in one pass and presents the counts as a row of stat cards.
 * LeadFigures::of fills the figures; the caption methods derive texts from them, and the two card
 * builders combine both for agents or supervisors. The cards receive finished texts, so changed
 * leads need new figures and a new row.
 */
#include "features/leads/presentation/lead_figures.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"

namespace zelmo {
namespace {

// `whole` must not be 0, which the callers rule out first. The factor 100.0 keeps the division
// fractional until rounding: 2 of 3 gives 67%, not 66%.
QString percent(int part, int whole) { return QString::number(qRound(part * 100.0 / whole)) + QLatin1Char('%'); }

StatCard* card(const QString& label, int value, QStringView glyph, const QColor& color,
               const std::optional<QString>& caption = std::nullopt) {
    return new StatCard(label, QString::number(value), MaterialIcons::icon(glyph, color), color, caption);
}

}  // namespace

LeadFigures LeadFigures::of(const std::vector<Lead>& leads, const QDateTime& now) {
    LeadFigures figures;
    figures.total = int(leads.size());
    for (const Lead& lead : leads) {
        // The counts overlap: a booked lead is also worked, and so is a due callback. Booked
        // therefore cannot exceed worked, which keeps its share within 100%.
        figures.worked += lead.callStatus != LeadCallStatus::newLead ? 1 : 0;
        figures.booked += lead.callStatus == LeadCallStatus::booked ? 1 : 0;
        figures.callbacksDue += lead.isCallbackDue(now) ? 1 : 0;
    }
    return figures;
}

// What is left over are the leads still marked new.
QString LeadFigures::remainingCaption() const { return QString::number(total - worked) + QStringLiteral(" remaining"); }

std::optional<QString> LeadFigures::consumedCaption() const {
    if (total == 0) {
        return std::nullopt;
    }
    return percent(worked, total) + QStringLiteral(" consumed");
}

std::optional<QString> LeadFigures::bookedCaption() const {
    // Booked is measured against worked leads, not the total: with 10 leads, 4 worked and 1
    // booked, this reads 25%.
    if (worked == 0) {
        return std::nullopt;
    }
    return percent(booked, worked) + QStringLiteral(" of worked");
}

StatCardRow* LeadFigures::agentProgress() const {
    return new StatCardRow({
        card(QStringLiteral("Assigned"), total, u"filter_alt", AppColors::brand()),
        card(QStringLiteral("Worked"), worked, u"phone_in_talk", AppColors::info(), remainingCaption()),
        card(QStringLiteral("Booked"), booked, u"event_available", AppColors::success()),
        card(QStringLiteral("Callbacks due"), callbacksDue, u"event_repeat",
             callbacksDue == 0 ? AppColors::inactive() : AppColors::warning()),
    });
}

// The number of batches is passed in because the figures are counted from leads and do not know
// it.
StatCardRow* LeadFigures::supervisorStats(int batches) const {
    return new StatCardRow({
        card(QStringLiteral("Total leads"), total, u"filter_alt", AppColors::brand()),
        card(QStringLiteral("Worked"), worked, u"phone_in_talk", AppColors::info(), consumedCaption()),
        card(QStringLiteral("Booked"), booked, u"event_available", AppColors::success(), bookedCaption()),
        card(QStringLiteral("Batches"), batches, u"inventory_2", AppColors::sms()),
    });
}

}  // namespace zelmo
