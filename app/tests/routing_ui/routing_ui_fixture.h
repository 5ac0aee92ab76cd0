#pragma once

#include "screen_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>

#include <map>

namespace zelmo {
class RoutingScreen;
}

namespace zelmo::test {

// The routing page's world: the backend answers each table from the rows the tests set, every
// write succeeds unless its table is listed as failing, and writes return the row ids asked for.
class RoutingUiFixture : public ScreenFixture {
public:
    // A "phone_numbers" row as the routing select reads it.
    static Json numberRow(const QString& id, const QString& number);
    static Json groupRow(const QString& id, const QString& name, const QString& strategy, const QStringList& memberNames,
                         bool active = true);
    static Json agentRow(const QString& id, const QString& name, const std::optional<QString>& extension = std::nullopt);

protected:
    RoutingUiFixture();
    ~RoutingUiFixture() override;

    RoutingScreen* openRouting(int width = 1280, int height = 800);
    void closeDialogs();

    // Presses the visible button (or tool button by tooltip) under `widget` with that text.
    static bool press(QWidget* widget, const QString& text);
    // The newest visible dialog of that type.
    template <class Dialog>
    static Dialog* shownDialog() {
        Dialog* found = nullptr;
        waitFor([&found] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
                    found = dialog;
                }
            }
            return found != nullptr;
        }, 2000);
        return found;
    }
    // The bodies written to a table with that method.
    std::vector<Json> written(const QString& table, const QByteArray& method) const;

    Json numberRows = Json::array();
    Json groupRows = Json::array();
    Json holidayRows = Json::array();
    Json agentRows = Json::array();
    Json usingGroup = Json::array();
    // "METHOD table" keys that fail with a server error.
    QStringList failing;

    RoutingScreen* screen = nullptr;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
};

}  // namespace zelmo::test
