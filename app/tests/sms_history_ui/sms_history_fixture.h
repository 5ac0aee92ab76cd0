#pragma once

#include "screen_fixture.h"

#include <QApplication>

#include <optional>

namespace zelmo {
class SmsHistoryDetailDialog;
class SmsHistoryScreen;
class DataTableModel;
}

namespace zelmo::test {

// The values of an "sms_logs" row the tests vary; the rest is filled in.
struct SmsRow {
    QString id;
    QString direction = QStringLiteral("outbound");
    QString status = QStringLiteral("delivered");
    QString body = QStringLiteral("Hi Maria, see you at 2:30 PM tomorrow.");
    QString from = QStringLiteral("+12125550100");
    QString to = QStringLiteral("+12125550142");
    qint64 segments = 1;
    std::optional<double> cost = 0.0079;
    std::optional<QString> error{};
    std::optional<QString> agent = QStringLiteral("Dana Demo");
    std::optional<QString> scheduledFor{};
    QString createdAt = QStringLiteral("2026-03-05T14:00:00Z");

    Json toJson() const;
};

// The SMS history's world: the backend lists the rows the tests set (narrowed by direction and
// status as the server would; the search only recorded), answers the cost, the deletes and the
// sends as told, and records every request.
class SmsHistoryFixture : public ScreenFixture {
protected:
    static const QString kOwnId;

    SmsHistoryFixture();
    ~SmsHistoryFixture() override;

    SmsHistoryScreen* openPage(int width = 1280, int height = 800);
    const DataTableModel& model() const;
    // Clicks a message's row in `column`, as a user would.
    void clickRow(const QString& id, int column = 1);
    SmsHistoryDetailDialog* detail() const;
    QString toastText() const;
    // How many times the list was read.
    int listReads() const;
    QString lastListQuery() const;
    static void closeDialogs();
    // Presses the visible button under `widget` reading `text`.
    static bool press(QWidget* widget, const QString& text);

    template <class D>
    static D* openDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    Json rows = Json::array();
    // The cost reply; none fails the call.
    std::optional<Json> cost = Json(1.2345);
    bool listFails = false;
    // Deletes and cancels that find no row.
    bool deletesFindNothing = false;
    // The reply of "send-sms".
    Json sendReply = Json{{"sent", 1}, {"blocked", 0}, {"scheduled", 0}};

    SmsHistoryScreen* page = nullptr;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
};

}  // namespace zelmo::test
