/*
 * Runs the templates page against an in-process backend. Requests go to answer(), which picks a
 * reply by path, method and query and reads the rows and failure flags at that moment, so a test
 * can change them between two requests. Writes are answered but not stored: a reload brings back
 * whatever templateRows holds. A test sets the rows, opens the page, presses buttons and then
 * looks at the tiles, the dialog, the toast or the recorded requests.
 */
#include "sms_templates_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/sms/presentation/sms_templates_dialog.h"
#include "features/sms/presentation/sms_templates_screen.h"
#include "features/sms/presentation/sms_templates_tile.h"

#include <QAbstractButton>
#include <QDialog>

namespace zelmo::test {

const QString SmsTemplatesFixture::kOwnId = QStringLiteral("7a1e2d3c-0000-4000-8000-000000000001");

Json templateRow(const QString& id, const QString& name, const QString& category, const QString& body, bool active,
                 const std::optional<QString>& categoryId, const std::optional<QString>& categoryName) {
    // An absent optional becomes a JSON null under its key, so an unlinked row still has the same
    // keys as a linked one.
    return {{"id", id.toStdString()},
            {"name", name.toStdString()},
            {"category", category.toStdString()},
            {"body", body.toStdString()},
            {"variables", Json::array()},
            {"is_active", active},
            {"booking_category_id", categoryId ? Json(categoryId->toStdString()) : Json(nullptr)},
            {"booking_categories", categoryName ? Json{{"name", categoryName->toStdString()}} : Json(nullptr)}};
}

SmsTemplatesFixture::SmsTemplatesFixture() : ScreenFixture(kOwnId) {
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    startContainer({});
    startRouter({QStringLiteral("/"), QStringLiteral("/sms-templates")}, QStringLiteral("/sms-templates"));
    signIn(AppRole::superAdmin);
    // One category is inactive and sort_order runs against the row order, so tests can tell
    // filtering and ordering apart.
    categoryRows = Json::array({
        Json{{"id", "c1"}, {"name", "ALOHA"}, {"color", "#0F6CBD"}, {"is_active", true}, {"sort_order", 20}},
        Json{{"id", "c2"}, {"name", "HAWAII"}, {"color", "#DB2777"}, {"is_active", false}, {"sort_order", 10}},
        Json{{"id", "c3"}, {"name", "CRUISES"}, {"color", "#15803D"}, {"is_active", true}, {"sort_order", 0}},
    });
}

SmsTemplatesFixture::~SmsTemplatesFixture() {
    // Dialogs are top-level widgets of their own, so they are rejected before the screen under
    // them goes.
    closeDialogs();
    closeScreen();
}

void SmsTemplatesFixture::holdAnswers(std::chrono::milliseconds latency) {
    // Answers now wait for the test to advance the clock; a latency of zero ends the hold.
    transport->clock = &clock;
    transport->latency = latency;
}

void SmsTemplatesFixture::closeDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
            dialog->reject();
        }
    }
    settle();
}

SmsTemplatesScreen* SmsTemplatesFixture::openPage(int width, int height) {
    // Counting first makes the wait end on a request sent after this point, not on an earlier one.
    // With held answers the page comes back still loading.
    const std::size_t before = transport->requests.size();
    page = ScreenFixture::open<SmsTemplatesScreen>(width, height);
    waitFor([this, before] { return transport->requests.size() > before; });
    settle();
    return page;
}

SmsTemplatesTile* SmsTemplatesFixture::tile(const QString& id) const {
    for (SmsTemplatesTile* shown : page->tiles()) {
        if (shown->smsTemplate().id == id) {
            return shown;
        }
    }
    return nullptr;
}

SmsTemplatesDialog* SmsTemplatesFixture::dialog() const { return openDialog<SmsTemplatesDialog>(); }

QString SmsTemplatesFixture::toastText() const { return toasts().isEmpty() ? QString() : toasts().first()->message(); }

std::vector<supabase::HttpRequest> SmsTemplatesFixture::writes(const QByteArray& method) const {
    return sent(QStringLiteral("/sms_templates"), method);
}

bool SmsTemplatesFixture::press(QWidget* widget, const QString& text) {
    // True means a button was found: Qt's click() does nothing on a disabled one.
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(widget) && button->text() == text) {
            button->click();
            settle();
            return true;
        }
    }
    return false;
}

supabase::HttpResponse SmsTemplatesFixture::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    if (path.endsWith(QStringLiteral("/booking_categories"))) {
        return supabase::test::jsonReply(200, categoryRows);
    }
    if (!path.endsWith(QStringLiteral("/sms_templates"))) {
        return supabase::test::jsonReply(200, Json::array());
    }
    const QString query = supabase::test::decodedQuery(request);
    // This has to come before the plain GET below: both use the same path, and the check must get
    // its own answer even when listFails is set.
    if (request.method == "GET" && query.contains(QStringLiteral("booking_category_id="))) {
        // The check for another active template of the category.
        return supabase::test::jsonReply(
            200, clashingTemplate ? Json::array({Json{{"name", clashingTemplate->toStdString()}}}) : Json::array());
    }
    if (request.method == "GET") {
        if (listFails) {
            return supabase::test::jsonReply(500, Json{{"message", "internal error"}});
        }
        return supabase::test::jsonReply(200, templateRows);
    }
    // Tested before the method is looked at, so deletes are refused as well as inserts and
    // updates.
    if (writesFail) {
        return supabase::test::jsonReply(403, Json{{"code", "42501"},
                                                   {"message", "permission denied for table sms_templates"},
                                                   {"details", nullptr},
                                                   {"hint", nullptr}});
    }
    if (request.method == "DELETE") {
        return supabase::test::jsonReply(204, Json(nullptr));
    }
    // An insert or update answers the stored row.
    Json row = bodyOf(request);
    // The body may be one row or an array of rows; the reply is built from the first.
    if (row.is_array()) {
        row = row.front();
    }
    row["id"] = "saved";
    row["booking_categories"] = nullptr;
    return supabase::test::jsonReply(request.method == "POST" ? 201 : 200, row);
}

}  // namespace zelmo::test
