#pragma once

#include "screen_fixture.h"

#include "scripted_file_picker.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zelmo {
class EmailTemplateEditor;
class EmailTemplatesScreen;
class SmtpSettingsForm;
class SmtpSettingsScreen;
}

namespace zelmo::test {

// The e-mail pages' world, signed in as a super admin: the backend answers from the rows the tests
// set and records every write.
class EmailUiFixture : public ScreenFixture {
public:
    static const QString kOwnId;

protected:
    EmailUiFixture();
    ~EmailUiFixture() override;

    EmailTemplatesScreen* openTemplates(int width = 1500, int height = 900);
    SmtpSettingsScreen* openSmtp(int width = 1280, int height = 1100);
    EmailTemplateEditor* editor() const;
    SmtpSettingsForm* form() const;

    static Json category(const char* id, const char* name, const char* color = "#0F6CBD");
    static Json emailTemplate(const char* id, const char* categoryId, const char* subject, const char* body,
                              bool active = true, Json attachments = Json::array());
    // A settings row that can send; tests change what they need.
    static Json settings();

    // What the backend answers.
    Json categoryRows = Json::array();
    Json templateRows = Json::array();
    Json settingsRows = Json::array({settings()});
    Json logRows = Json::array();
    // Paths that fail as a refusing server would (a 400 with a check violation).
    QStringList failing;
    // Every answer waits until the clock moves on by a second: the pages stay loading.
    void holdAnswers();
    // What the confirmation function answers.
    Json functionReply = Json::object();
    // False: the settings update matches no row, as for someone who may not change it.
    bool settingsUpdateMatches = true;

    QString toastText() const;
    // Presses the visible button under `widget` whose text is `text`.
    static bool press(QWidget* widget, const QString& text);
    // Types into a line edit or the body as a user would.
    static void type(QWidget* input, const QString& text);

    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    EmailTemplatesScreen* templatesScreen = nullptr;
    SmtpSettingsScreen* smtpScreen = nullptr;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
};

}  // namespace zelmo::test
