#pragma once

#include "features/leads/domain/lead.h"
#include "shared/widgets/data_row.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <vector>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class Clock;
class DataTable;
class TablePhoneControls;

// The leads table: one painted row per lead (no widget per cell), in list order. A number opens the
// phone chip's menu and the call button dials through the softphone as the kit's controls do; a
// do-not-call lead cannot be called. An agent's table also offers the outcome menu and, when bookings
// can be made, the booking button; everyone gets the notes button. Choices are reported, not carried
// out here.
class LeadTable : public QWidget {
    Q_OBJECT
public:
    // Below this width the table scrolls sideways.
    static constexpr int kMinimumWidth = 900;
    static constexpr const char* kCallAction = "call";
    static constexpr const char* kBookAction = "book";
    static constexpr const char* kNotesAction = "notes";

    struct Face {
        bool agent = false;    // outcome menu and booking button; no "Agent" column
        bool booking = false;  // the booking button, for an agent, while bookings can be made
    };

    LeadTable(state::ProviderContainer& container, routing::Router& router, Face face, Clock& clock,
              QWidget* parent = nullptr);

    const Face& face() const { return m_face; }
    DataTable* table() const { return m_table; }
    int outcomeColumn() const { return m_face.agent ? 4 : 5; }

    void setLeads(const std::vector<Lead>& leads);
    void showLoading();
    void showError(const QString& message, std::function<void()> retry);
    void showReloadFailure(std::exception_ptr failure, std::function<void()> retry);
    void setEmptyState(const QIcon& icon, const QString& title, const QString& message,
                       const std::optional<QString>& actionLabel = std::nullopt, std::function<void()> onAction = {});

    // Opens the outcome menu of the lead with this id at `globalPos` (an agent's table only).
    void openOutcomeMenu(const QString& leadId, const QPoint& globalPos);

signals:
    void outcomeChosen(const Lead& lead, const LeadCallStatus& status);
    void convertRequested(const Lead& lead);
    void notesRequested(const Lead& lead);

private:
    void showRows();
    DataRow row(const Lead& lead, const QDateTime& now) const;
    void act(const QString& leadId, const QString& action);
    // The listed lead with this id, if any.
    const Lead* leadWithId(const QString& id) const;

    Face m_face;
    Clock& m_clock;
    DataTable* m_table;
    std::vector<Lead> m_leads;
    // Where each lead is in m_leads, made on the first look-up after setLeads.
    mutable QHash<QString, qsizetype> m_leadAt;
    bool m_showsLeads = false;
    // The kit's call button and number menu for the painted rows, on one softphone subscription.
    TablePhoneControls* m_phone;
    // Made once, so an unchanged row compares equal on a refresh and is not repainted.
    QIcon m_book;
    QIcon m_booked;
    QIcon m_addNote;
    QIcon m_notes;
    QIcon m_due;
    // Each outcome's pill, by LeadCallStatus::index().
    struct Outcome {
        QIcon icon;
        QString label;
        QColor color;
    };
    std::vector<Outcome> m_outcomes;
};

}  // namespace zelmo
