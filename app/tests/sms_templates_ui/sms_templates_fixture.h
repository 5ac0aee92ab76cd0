#pragma once

#include "screen_fixture.h"

#include <QApplication>

namespace zelmo {
class SmsTemplatesDialog;
class SmsTemplatesScreen;
class SmsTemplatesTile;
}

namespace zelmo::test {

// A template row as the backend sends it, with its booking category embedded when linked.
Json templateRow(const QString& id, const QString& name, const QString& category, const QString& body, bool active = true,
                 const std::optional<QString>& categoryId = std::nullopt,
                 const std::optional<QString>& categoryName = std::nullopt);

// The templates page's world: the backend answers the template and booking category rows the
// tests set, refuses writes when told, and records every request.
class SmsTemplatesFixture : public ScreenFixture {
protected:
    static const QString kOwnId;

    SmsTemplatesFixture();
    ~SmsTemplatesFixture() override;

    SmsTemplatesScreen* openPage(int width = 1280, int height = 800);
    SmsTemplatesTile* tile(const QString& id) const;
    SmsTemplatesDialog* dialog() const;
    QString toastText() const;
    std::vector<supabase::HttpRequest> writes(const QByteArray& method) const;
    // Presses the visible button under `widget` reading `text`.
    static bool press(QWidget* widget, const QString& text);
    static void closeDialogs();

    template <class D>
    static D* openDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    Json templateRows = Json::array();
    Json categoryRows = Json::array();
    // The name of the active template the category check finds; none for no clash.
    std::optional<QString> clashingTemplate;
    bool listFails = false;
    bool writesFail = false;
    // Every answer waits this long on the manual clock; the loading state shows meanwhile.
    void holdAnswers(std::chrono::milliseconds latency);

    SmsTemplatesScreen* page = nullptr;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
};

}  // namespace zelmo::test
