/*
 * Plays the backend for the e-mail page tests. Each request the pages send goes to answer(), which
 * picks a reply by path and method from rows the test can change at any time. Writes are answered
 * but not stored, so a later read returns the same rows until the test changes them. The remaining
 * helpers open one of the two pages, give access to its editor or form, and press or type as a
 * user would.
 */
#include "email_ui_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/email/presentation/email_templates_screen.h"
#include "features/email/presentation/smtp_settings_form.h"
#include "features/email/presentation/smtp_settings_screen.h"
#include "shared/providers/file_picker_provider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace zelmo::test {
namespace {

// The shape of a PostgREST error for a violated check constraint, which the pages turn into a
// message of their own.
supabase::HttpResponse refusal() {
    return supabase::test::jsonReply(
        400, {{"code", "23514"}, {"message", "violates check constraint"}, {"details", nullptr}, {"hint", nullptr}});
}

}  // namespace

const QString EmailUiFixture::kOwnId = QStringLiteral("5a0e0000-0000-4000-8000-0000000000a1");

// The handler is in place before the container starts, so the first request already finds its
// answers. The file picker is replaced with the scripted one, which keeps a real dialog from
// opening and blocking the test.
EmailUiFixture::EmailUiFixture() : ScreenFixture(kOwnId) {
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    startContainer({state::overrideWith(filePickerProvider, [this](state::Ref&) -> std::shared_ptr<FilePicker> {
        return picker;
    })});
    startRouter({QStringLiteral("/email-templates"), QStringLiteral("/smtp-settings")}, QStringLiteral("/email-templates"));
    Profile::Fields fields;
    fields.id = kOwnId;
    fields.fullName = QStringLiteral("Sam Super");
    fields.email = QStringLiteral("sam@example.com");
    fields.role = AppRole::superAdmin;
    signInAs(Profile(fields));
}

// The page must close here and not in the base class: answer() reads this class's rows, which no
// longer exist when the base destructor runs.
EmailUiFixture::~EmailUiFixture() { closeScreen(); }

Json EmailUiFixture::category(const char* id, const char* name, const char* color) {
    return {{"id", id}, {"name", name}, {"color", color}, {"is_active", true}, {"sort_order", 0}};
}

Json EmailUiFixture::emailTemplate(const char* id, const char* categoryId, const char* subject, const char* body,
                                   bool active, Json attachments) {
    return {{"id", id}, {"category_id", categoryId}, {"subject", subject}, {"body_html", body},
            {"cc", Json::array()}, {"bcc", Json::array()}, {"is_active", active}, {"updated_at", nullptr},
            {"booking_categories", nullptr}, {"email_attachments", std::move(attachments)}};
}

Json EmailUiFixture::settings() {
    return {{"id", "s1"}, {"host", "smtp.example.com"}, {"port", 587}, {"username", "mailer@example.com"},
            {"encryption", "tls"}, {"from_name", "ZELMO BPO"}, {"from_email", "no-reply@example.com"},
            {"reply_to", nullptr}, {"is_active", true}, {"password_set", true}, {"updated_at", nullptr},
            {"updated_by", nullptr}};
}

supabase::HttpResponse EmailUiFixture::answer(const supabase::HttpRequest& request) {
    using supabase::test::jsonReply;
    const QString path = request.url.path();
    // Checked before the routes, so a listed part wins for reads and writes alike. It matches
    // anywhere in the path, whereas most routes below compare the end.
    for (const QString& part : failing) {
        if (path.contains(part)) {
            return refusal();
        }
    }
    if (path.endsWith(QStringLiteral("/booking_categories"))) {
        return jsonReply(200, categoryRows);
    }
    if (path.endsWith(QStringLiteral("/email_templates"))) {
        if (request.method == "POST") {
            // The sent fields are laid over a full default row, so the reply has every column even
            // when the request names a few. An update keeps its own id if it sends one; otherwise
            // the id is "t-new".
            const Json row = bodyOf(request);
            Json saved = emailTemplate("t-new", "", "", "");
            for (const auto& [key, value] : row.items()) {
                saved[key] = value;
            }
            return jsonReply(201, saved);
        }
        return jsonReply(200, templateRows);
    }
    if (path.endsWith(QStringLiteral("/email_attachments"))) {
        if (request.method == "POST") {
            Json row = bodyOf(request);
            row["id"] = "a-new";
            return jsonReply(201, row);
        }
        // Reached by reads and by deletes; neither changes the attachments inside templateRows.
        return jsonReply(200, Json::array());
    }
    if (path.contains(QStringLiteral("/storage/v1/object/"))) {
        return jsonReply(200, request.method == "DELETE" ? Json::array() : Json{{"Key", "k"}});
    }
    if (path.endsWith(QStringLiteral("/smtp_settings"))) {
        // A PATCH that matches no row is still a 200, with an empty list. The list's length is
        // what tells the page whether anything was changed.
        if (request.method == "PATCH") {
            return jsonReply(200, settingsUpdateMatches ? Json::array({{{"id", "s1"}}}) : Json::array());
        }
        return jsonReply(200, settingsRows);
    }
    if (path.endsWith(QStringLiteral("/email_logs"))) {
        return jsonReply(200, logRows);
    }
    if (path.endsWith(QStringLiteral("/send-booking-confirmation"))) {
        return jsonReply(200, functionReply);
    }
    // An unknown path succeeds with an empty object, so a mistyped route shows up as missing data
    // and not as an error.
    return jsonReply(200, Json::object());
}

// One page pointer is set and the other cleared, so form() returns null after this and cannot
// reach into a page opened earlier. openSmtp() does the reverse.
EmailTemplatesScreen* EmailUiFixture::openTemplates(int width, int height) {
    templatesScreen = open<EmailTemplatesScreen>(width, height);
    smtpScreen = nullptr;
    settle();
    return templatesScreen;
}

SmtpSettingsScreen* EmailUiFixture::openSmtp(int width, int height) {
    smtpScreen = open<SmtpSettingsScreen>(width, height);
    templatesScreen = nullptr;
    settle();
    return smtpScreen;
}

// Null has two meanings: the templates page is not open, or it is open but shows no editor, as
// while loading.
EmailTemplateEditor* EmailUiFixture::editor() const { return templatesScreen ? templatesScreen->editor() : nullptr; }

SmtpSettingsForm* EmailUiFixture::form() const { return smtpScreen ? smtpScreen->form() : nullptr; }

// Latency is measured on the test clock, so an answer arrives when the test advances it. This
// lasts until the test sets the latency back.
void EmailUiFixture::holdAnswers() {
    transport->clock = &clock;
    transport->latency = std::chrono::seconds(1);
}

QString EmailUiFixture::toastText() const { return toasts().isEmpty() ? QString() : toasts().last()->message(); }

// isVisibleTo() asks whether the button would show if `widget` did, so the window need not be on
// screen. True means that a button was found: click() does nothing on a disabled one. The first
// exact match is taken.
bool EmailUiFixture::press(QWidget* widget, const QString& text) {
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(widget) && button->text() == text) {
            button->click();
            settle();
            return true;
        }
    }
    return false;
}

// Keys go in at the cursor and leave the existing text, unlike setText(). The focus is set first,
// as it would be for a user.
void EmailUiFixture::type(QWidget* input, const QString& text) {
    input->setFocus();
    QTest::keyClicks(input, text);
    settle();
}

}  // namespace zelmo::test
