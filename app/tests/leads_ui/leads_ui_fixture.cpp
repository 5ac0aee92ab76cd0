/*
 * Puts the leads page on a fake server, a fake softphone and a router, and gives the tests ways to
 * click and read it. The constructor connects these and signs in an agent; open() then builds the
 * page, whose requests end in answer(), which replies from rows the test can change at any time.
 * The helpers that look at rows go through screen to the table and its model, so they need an open
 * page. Clicks are sent to the painted cells by position, because the buttons in them are not
 * widgets.
 */
#include "leads_ui_fixture.h"

#include "row_values.h"

#include "core/notifications/toast_bar.h"
#include "features/leads/presentation/lead_table.h"
#include "features/leads/presentation/lead_table_delegate.h"
#include "features/leads/presentation/leads_screen.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"

#include "supabase/errors.h"

#include <QMenu>
#include <QTableView>
#include <QTest>

namespace zelmo::test {

// The id of the signed-in user unless a test gives another. Assigned rows carry it too.
const QString LeadsUiFixture::kOwnId = QStringLiteral("7a1e2d3c-0000-4000-8000-000000000001");

// Builds a row in the shape the server sends, with the batch, agent and contact nested inside it.
// A missing agent or batch gives null for both the id and the nested name. Whatever the agent's
// name, an assigned row belongs to kOwnId, and the one phone number fills both phone fields.
Json LeadRow::toJson() const {
    return {{"id", id.toStdString()},
            {"batch_id", batch ? Json("b-" + batch->toStdString()) : Json(nullptr)},
            {"contact_id", ("c-" + id).toStdString()},
            {"assigned_agent_id", agent ? Json(LeadsUiFixture::kOwnId.toStdString()) : Json(nullptr)},
            {"category_id", textOrNull(category)},
            {"call_status", status.toStdString()},
            {"attempt_count", attempts},
            {"last_attempt_at", timeOrNull(lastAttemptAt)},
            {"callback_at", timeOrNull(callbackAt)},
            {"notes", textOrNull(notes)},
            {"extra_data", extra},
            {"created_at", "2026-03-01T09:00:00Z"},
            {"lead_batches", nameOrNull(batch, "name")},
            {"booking_categories", nullptr},
            {"agent", nameOrNull(agent, "full_name")},
            {"contact",
             {{"full_name", textOrNull(name)},
              {"phone_primary", textOrNull(phone)},
              {"phone_primary_e164", textOrNull(phone)},
              {"email", textOrNull(email)},
              {"company", textOrNull(company)},
              {"is_dnc", contactIsDnc},
              {"sms_opted_out", smsOptedOut}}}};
}

LeadsUiFixture::LeadsUiFixture() : ScreenFixture(kOwnId) {
    // Set before the container starts, so that even the earliest request gets an answer.
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    startContainer({
        state::overrideWith(bookingFormOpenerProvider, [this](state::Ref&) { return bookingForm; }),
        state::overrideWith(softphoneLineProvider,
                            [this] {
                                // The test keeps a pointer to the same line the app uses, so it
                                // can make it ready and read what was dialled.
                                line = std::make_shared<FakeSoftphoneLine>();
                                return line;
                            }),
    });
    // Asking for the notifier builds the line now, so that `line` is set before a test uses it.
    container->notifier(softphoneLineProvider);
    startRouter({QStringLiteral("/"), QStringLiteral("/leads"), QStringLiteral("/calling"), QStringLiteral("/sms"),
                 QStringLiteral("/call-history")},
                QStringLiteral("/leads"));
    // Tests start as an agent; one about another role signs in again.
    signIn(AppRole::agent);
}

LeadsScreen* LeadsUiFixture::open(int width, int height) {
    closeScreen();
    screen = ScreenFixture::open<LeadsScreen>(width, height);
    // The result is not checked, so a page that sends nothing, as with nobody signed in, still
    // opens after the wait.
    waitFor([this] { return !transport->requests.empty(); });
    settle();
    return screen;
}

void LeadsUiFixture::closeScreen() {
    ScreenFixture::closeScreen();
    // Cleared so that leadTable() and dataTable() give null and do not point into a closed page.
    screen = nullptr;
}

// The bodies of the changes sent to the leads table, in the order in which sent() lists them.
std::vector<Json> LeadsUiFixture::updates() const {
    std::vector<Json> bodies;
    for (const supabase::HttpRequest& request : sent(QStringLiteral("/leads"), "PATCH")) {
        bodies.push_back(bodyOf(request));
    }
    return bodies;
}

int LeadsUiFixture::leadReads() const { return int(sent(QStringLiteral("/leads"), "GET").size()); }

QString LeadsUiFixture::lastLeadQuery() const { return lastQuery(QStringLiteral("/leads"), "GET"); }

// Gives the first toast's message, or an empty text when there is none, so a test can check for a
// toast without a null check.
QString LeadsUiFixture::toastText() const { return toasts().isEmpty() ? QString() : toasts().first()->message(); }

supabase::HttpResponse LeadsUiFixture::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    // Checked before any reply, so a path listed here fails for reads and updates alike. Throwing
    // stands for no answer at all, unlike the 403 below, which is an answer that refuses.
    for (const QString& down : unreachable) {
        if (path.endsWith(down)) {
            throw supabase::NetworkError(QStringLiteral("connection refused"));
        }
    }
    if (path.endsWith(QStringLiteral("/leads"))) {
        // An accepted update does not change leadRows: a later read returns the rows as the test
        // set them.
        if (request.method == "PATCH") {
            return updatesFail ? supabase::test::jsonReply(403, Json{{"code", "42501"},
                                                                    {"message", "permission denied for table leads"},
                                                                    {"details", nullptr},
                                                                    {"hint", nullptr}})
                               : supabase::test::jsonReply(200, Json::array());
        }
        // The query is ignored, so filters and paging do not narrow the rows; tests look at the
        // request instead.
        return supabase::test::jsonReply(200, leadRows);
    }
    if (path.endsWith(QStringLiteral("/lead_batches"))) {
        return supabase::test::jsonReply(200, batchRows);
    }
    // Other paths get an empty object, so requests the tests do not care about still succeed.
    return supabase::test::jsonReply(200, Json::object());
}

LeadTable* LeadsUiFixture::leadTable() const { return screen ? screen->table() : nullptr; }

DataTable* LeadsUiFixture::dataTable() const { return leadTable() ? leadTable()->table() : nullptr; }

// Needs an open page, as dataTable() is null without one.
int LeadsUiFixture::rowOf(const QString& leadId) const { return dataTable()->model()->rowOf(leadId); }

QStringList LeadsUiFixture::actionIds(const QString& leadId) const {
    const DataTableModel& model = *dataTable()->model();
    QStringList ids;
    // The action buttons sit in the last cell, whichever columns the role has.
    for (const CellAction& button : model.row(rowOf(leadId)).cells.last().actions) {
        ids.append(button.id);
    }
    return ids;
}

CellAction LeadsUiFixture::action(const QString& leadId, const QString& actionId) const {
    const DataTableModel& model = *dataTable()->model();
    for (const CellAction& button : model.row(rowOf(leadId)).cells.last().actions) {
        if (button.id == actionId) {
            return button;
        }
    }
    // A missing button fails the test but does not stop it; the caller gets a default action to go
    // on with.
    ADD_FAILURE() << "no button " << actionId.toStdString();
    return {};
}

void LeadsUiFixture::clickOutcome(const QString& leadId) {
    QTableView* view = dataTable()->view();
    const QModelIndex index = dataTable()->model()->index(rowOf(leadId), leadTable()->outcomeColumn());
    // The rectangle of a cell is relative to the viewport, so the cell is scrolled into view
    // before its rectangle is asked for; a click outside the visible part would miss it.
    view->scrollTo(index);
    auto* delegate = qobject_cast<LeadTableDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, delegate->pickerRect(view->visualRect(index), index).center());
    settle();
}

void LeadsUiFixture::clickAction(const QString& leadId, const QString& actionId) {
    QTableView* view = dataTable()->view();
    const DataTableModel& model = *dataTable()->model();
    const int row = rowOf(leadId);
    // The last column holds the actions, so the index follows the column count and works for both
    // faces.
    const QModelIndex index = model.index(row, model.columnCount() - 1);
    view->scrollTo(index);
    auto* delegate = qobject_cast<DataTableDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QList<CellAction>& buttons = model.row(row).cells.last().actions;
    for (int n = 0; n < buttons.size(); ++n) {
        if (buttons[n].id == actionId) {
            // The button's place in the list is also its number for the delegate, which turns it
            // into the rectangle to click.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, delegate->actionRect(view->visualRect(index), index, n).center());
            settle();
            return;
        }
    }
    ADD_FAILURE() << "no button " << actionId.toStdString();
}

QMenu* LeadsUiFixture::outcomeMenu() const {
    // A menu closed earlier may still be a child of the table, so only a visible one counts. Null
    // tells the caller that no menu is open.
    for (QMenu* menu : leadTable()->findChildren<QMenu*>()) {
        if (menu->isVisible()) {
            return menu;
        }
    }
    return nullptr;
}

QStringList LeadsUiFixture::columnTitles() const {
    QStringList titles;
    for (const DataColumn& column : dataTable()->model()->columns()) {
        titles.append(column.title);
    }
    return titles;
}

}  // namespace zelmo::test
