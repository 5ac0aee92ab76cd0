#pragma once

#include "base/json.h"
#include "state/async_value.h"
#include "state/provider_container.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class FormScaffoldDialog;
class MembershipPage;

// The super admin's membership pages. One page type: its title picks the section it shows (members,
// plans, subscriptions, bills, payment reviews or the GCash account; any other title the summary)
// and heads the page.
class MembershipAdminScreen : public QWidget {
    Q_OBJECT
public:
    enum class Section { summary, members, plans, subscriptions, billing, payments, gcash };

    MembershipAdminScreen(const QString& title, state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    static Section sectionFor(const QString& title);

    Section section() const { return m_section; }
    MembershipPage* page() const { return m_page; }
    // The page's action ("Add member", "New plan"); none for the other sections.
    QPushButton* actionButton() const { return m_action; }
    // The form while it is open.
    FormScaffoldDialog* form() const { return m_form; }

    QCoro::Task<> _createMember();
    QCoro::Task<> _createPlan();
    // Opens the review of a submission awaiting one; the reviewer's decision goes on to `_review`.
    QCoro::Task<> _openReview(Json submission);
    // A rejection carries the reviewer's reason.
    QCoro::Task<> _review(QString submissionId, bool approve, std::optional<QString> reason = std::nullopt);
    QCoro::Task<> _editGcash();

private:
    void listenToSection();
    void showRows(const state::AsyncValue<Json>& rows, const std::function<QWidget*(const Json&)>& content);
    QWidget* _summary(const QHash<QString, int>& counts) const;
    QWidget* _members(const Json& rows) const;
    QWidget* _plans(const Json& rows) const;
    QWidget* _subscriptions(const Json& rows) const;
    QWidget* _billing(const Json& rows) const;
    QWidget* _payments(const Json& rows);
    QWidget* _gcash(const Json& row);
    QWidget* reviewControl(const Json& submission);
    // Shows `form` until it closes; true after a save went through.
    QCoro::Task<bool> ask(FormScaffoldDialog* form);
    FormScaffoldDialog* newForm(const QString& title);

    state::ProviderContainer& m_container;
    Section m_section;
    MembershipPage* m_page;
    QPushButton* m_action = nullptr;
    FormScaffoldDialog* m_form = nullptr;
    bool m_reviewing = false;
    state::ProviderSubscription m_rows;
};

}  // namespace zelmo
