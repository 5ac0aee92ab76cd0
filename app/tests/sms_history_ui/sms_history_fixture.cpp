/*
 * Drives the SMS history page in tests over a fake transport, with an admin signed in. List reads,
 * deletes, cost totals and sends are answered from fields that a test can change at any time,
 * since `answer` looks at them on each request. The helpers act on the page as a user would and
 * call `settle()` before returning, after which the table, the dialogs, the toasts and the
 * recorded requests can be inspected.
 */
#include "sms_history_fixture.h"

#include "core/data/json_values.h"
#include "core/notifications/toast_bar.h"
#include "features/sms/presentation/sms_history_detail_dialog.h"
#include "features/sms/presentation/sms_history_screen.h"
#include "features/sms/presentation/sms_history_table.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"

#include "supabase/errors.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>

namespace zelmo::test {
namespace {

// Returns the condition with its operator still in front, such as `eq.sent`. No value means that
// the request does not filter on the column.
std::optional<QString> filterOf(const supabase::HttpRequest& request, const QString& column) {
    const QUrlQuery query(request.url);
    if (!query.hasQueryItem(column)) {
        return std::nullopt;
    }
    return query.queryItemValue(column, QUrl::FullyDecoded);
}

// Applies `eq.` and `in.(...)` conditions; a row passes under any other operator. The column must
// hold a string, as `get<std::string>()` throws on null.
bool passes(const Json& row, const supabase::HttpRequest& request, const char* column) {
    const std::optional<QString> filter = filterOf(request, QString::fromLatin1(column));
    if (!filter) {
        return true;
    }
    const QString value = QString::fromStdString(row[column].get<std::string>());
    if (filter->startsWith(QStringLiteral("eq."))) {
        return value == filter->mid(3);
    }
    if (filter->startsWith(QStringLiteral("in.("))) {
        // Cuts the four characters of `in.(` and the closing bracket: `in.(sent,failed)` has 16
        // characters, and the 11 from position 4 are `sent,failed`. Items may be quoted, so the
        // quotes are stripped, but an item containing a comma would be split in two.
        QStringList items = filter->mid(4, filter->size() - 5).split(u',');
        for (QString& item : items) {
            item.remove(u'"');
        }
        return items.contains(value);
    }
    return true;
}

}  // namespace

const QString SmsHistoryFixture::kOwnId = QStringLiteral("7a1e2d3c-0000-4000-8000-000000000001");

// The times follow from the status, so a row cannot contradict itself: `scheduled` has neither
// time, `delivered` has both, three seconds apart, and other states have only `sent_at`.
Json SmsRow::toJson() const {
    return {{"id", id.toStdString()},
            {"thread_id", "thread-1"},
            {"direction", direction.toStdString()},
            {"from_number", from.toStdString()},
            {"to_number", to.toStdString()},
            {"body", body.toStdString()},
            {"media_urls", Json::array()},
            {"status", status.toStdString()},
            {"error_message", textOrNull(error)},
            {"segments", segments},
            {"cost", cost ? Json(*cost) : Json(nullptr)},
            {"scheduled_for", textOrNull(scheduledFor)},
            {"sent_at", status == QLatin1String("scheduled") ? Json(nullptr) : Json("2026-03-05T14:00:01Z")},
            {"delivered_at", status == QLatin1String("delivered") ? Json("2026-03-05T14:00:04Z") : Json(nullptr)},
            {"created_at", createdAt.toStdString()},
            {"agent", agent ? Json{{"full_name", agent->toStdString()}} : Json(nullptr)}};
}

SmsHistoryFixture::SmsHistoryFixture() : ScreenFixture(kOwnId) {
    // Installed before the container starts and the user signs in, so that requests made during
    // those steps are already answered here.
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    startContainer({});
    startRouter({QStringLiteral("/"), QStringLiteral("/sms-history"), QStringLiteral("/sms"), QStringLiteral("/call-history")},
                QStringLiteral("/sms-history"));
    signIn(AppRole::admin);
}

SmsHistoryFixture::~SmsHistoryFixture() {
    closeDialogs();
    closeScreen();
}

void SmsHistoryFixture::closeDialogs() {
    // Dialogs are top-level widgets, so they are looked up through the application and not below
    // the page. `reject()` closes them the way Escape does.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
            dialog->reject();
        }
    }
    settle();
}

bool SmsHistoryFixture::press(QWidget* widget, const QString& text) {
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(widget) && button->text() == text) {
            // Returns straight after the click, because the handler may have deleted other buttons
            // that the loop would visit next.
            button->click();
            settle();
            return true;
        }
    }
    return false;
}

// Stores the screen in `page`, which `model()` and `clickRow()` dereference, so it has to run
// before them.
SmsHistoryScreen* SmsHistoryFixture::openPage(int width, int height) {
    page = ScreenFixture::open<SmsHistoryScreen>(width, height);
    waitFor([this] { return page->table()->table()->page() != DataTable::Page::loading; });
    settle();
    return page;
}

const DataTableModel& SmsHistoryFixture::model() const { return *page->table()->table()->model(); }

void SmsHistoryFixture::clickRow(const QString& id, int column) {
    QTableView* view = page->table()->table()->view();
    const QModelIndex index = model().index(model().rowOf(id), column);
    // The row must be scrolled into view first, since the click lands at a point inside the
    // viewport. `visualRect` uses viewport coordinates, which is why the viewport receives the
    // click.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    settle();
}

SmsHistoryDetailDialog* SmsHistoryFixture::detail() const { return openDialog<SmsHistoryDetailDialog>(); }

QString SmsHistoryFixture::toastText() const { return toasts().isEmpty() ? QString() : toasts().first()->message(); }

// Counts GET requests only, so a delete on the same path is not mistaken for a reload.
int SmsHistoryFixture::listReads() const { return int(sent(QStringLiteral("/sms_logs"), "GET").size()); }

QString SmsHistoryFixture::lastListQuery() const { return lastQuery(QStringLiteral("/sms_logs"), "GET"); }

supabase::HttpResponse SmsHistoryFixture::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    if (path.endsWith(QStringLiteral("/sms_logs")) && request.method == "GET") {
        if (listFails) {
            // Thrown instead of returned, so the page meets a lost connection and not an HTTP
            // error status.
            throw supabase::NetworkError(QStringLiteral("connection refused"));
        }
        Json listed = Json::array();
        for (const Json& row : rows) {
            // Only these two conditions narrow the list. Others in the request, such as a search,
            // leave the rows as they are and can be seen through `lastListQuery()`.
            if (passes(row, request, "direction") && passes(row, request, "status")) {
                listed.push_back(row);
            }
        }
        return supabase::test::jsonReply(200, listed);
    }
    if (path.endsWith(QStringLiteral("/sms_logs")) && request.method == "DELETE") {
        // `mid(3)` removes the `eq.` in front of the id, which is then echoed as the deleted row.
        // An empty array instead means that no row matched.
        const QString id = filterOf(request, QStringLiteral("id")).value_or(QString()).mid(3);
        return supabase::test::jsonReply(200, deletesFindNothing ? Json::array() : Json::array({Json{{"id", id.toStdString()}}}));
    }
    if (path.endsWith(QStringLiteral("/rpc/sms_cost_total"))) {
        // Without a cost only this call fails, so the list can load while its total does not.
        if (!cost) {
            return supabase::test::jsonReply(500, Json{{"message", "function failed"}});
        }
        return supabase::test::jsonReply(200, *cost);
    }
    if (path.endsWith(QStringLiteral("/functions/v1/send-sms"))) {
        return supabase::test::jsonReply(200, sendReply);
    }
    return supabase::test::jsonReply(200, Json::array());
}

}  // namespace zelmo::test
