/*
 * Drives the e-mail templates page through real widgets, with a scripted backend behind it. The
 * fixture's constructor fills the rows that the backend answers with, so a test has to change rows
 * or failures before it opens the page or invalidates the provider that reads them. After acting
 * on the page, a test waits for the work to finish and then checks labels, toasts and the recorded
 * requests. The two tests at the end need no page: they call the preview's and the editor's text
 * functions directly.
 */
#include "email_ui_fixture.h"

#include "features/booking/application/booking_providers.h"
#include "features/email/application/email_providers.h"
#include "features/email/presentation/email_attachments_panel.h"
#include "features/email/presentation/email_category_tile.h"
#include "features/email/presentation/email_preview_pane.h"
#include "features/email/presentation/email_screen_providers.h"
#include "features/email/presentation/email_template_editor.h"
#include "features/email/presentation/email_templates_screen.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/text_field.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

using namespace zelmo;

namespace {

class EmailTemplatesScreenTest : public test::EmailUiFixture {
protected:
    // The four categories are picked so that each gives a different tile state, and c1 stands
    // first because the tests expect the first category to be selected when nothing else is.
    EmailTemplatesScreenTest() {
        categoryRows = Json::array({category("c1", "ALOHA"), category("c2", "HAWAII", "#DB2777"),
                                    category("c3", "CRUISES", "#15803D"), category("c4", "RESORTS", "#0F766E")});
        // t1 is complete, t2 has a body of blanks, t3 is switched off, and c4 has no template at
        // all. The file size of 1536 bytes is one and a half KiB.
        templateRows = Json::array({
            emailTemplate("t1", "c1", "Your ALOHA booking", "<p>Hi {{first_name}}</p>", true,
                          Json::array({{{"id", "a1"}, {"template_id", "t1"}, {"file_name", "terms.pdf"},
                                        {"file_path", "t1/1_terms.pdf"}, {"file_size", 1536}, {"mime_type", nullptr}}})),
            emailTemplate("t2", "c2", "Aloha", "   ", true),
            emailTemplate("t3", "c3", "Cruise", "<p>Ahoy</p>", false),
        });
    }

    std::vector<supabase::HttpRequest> templateWrites() const { return sent(QStringLiteral("/email_templates"), "POST"); }

    // An id without a tile gives a marker text, so a missing tile fails the comparison with a
    // readable value.
    QString tileState(const QString& categoryId) const {
        for (EmailCategoryTile* tile : templatesScreen->tiles()) {
            if (tile->categoryId() == categoryId) {
                return tile->shownState();
            }
        }
        return QStringLiteral("<none>");
    }
};

TEST_F(EmailTemplatesScreenTest, TilesShowEachTemplatesStateAndTheFirstCategoryIsSelected) {
    openTemplates();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->categoryId(), QStringLiteral("c1"));
    const struct {
        const char* category;
        const char* state;
    } cases[] = {{"c1", "Ready"}, {"c2", "Incomplete"}, {"c3", "Inactive"}, {"c4", "No template"}};
    // c2 reads "Incomplete" although its body is three spaces long: blanks count as no body. c3
    // has both subject and body, so its "Inactive" comes from the stored flag.
    for (const auto& c : cases) {
        EXPECT_EQ(tileState(QString::fromLatin1(c.category)), QString::fromLatin1(c.state)) << c.category;
    }
    // t1 carries one attachment, a1, so the first tile has to show a 1.
    EXPECT_TRUE(labelTexts(templatesScreen->tiles().front()).contains(QStringLiteral("1"))) << "the paperclip's count";

    // A selected category deleted since falls back to the first; picking a tile selects it.
    container->notifier(email_templates::selectedCategoryProvider).set(QStringLiteral("gone"));
    settle();
    EXPECT_EQ(editor()->categoryId(), QStringLiteral("c1"));
    // The signal is emitted directly, so this checks what the page does with a press and not how
    // the tile handles the mouse.
    for (EmailCategoryTile* tile : templatesScreen->tiles()) {
        if (tile->categoryId() == QStringLiteral("c3")) {
            emit tile->pressed();
        }
    }
    settle();
    EXPECT_EQ(editor()->categoryId(), QStringLiteral("c3"));
    // The switch comes from t3, which is stored as inactive. It shows that the editor was filled
    // from the new category's template and did not just change its id.
    EXPECT_FALSE(editor()->activeSwitch()->isChecked());
}

TEST_F(EmailTemplatesScreenTest, PageStatesFollowTheCategories) {
    // This has to come before the page opens. Answers then take a second of the test clock, and
    // opening the page does not move that clock, so the skeleton is still there to be seen.
    holdAnswers();
    openTemplates();
    EXPECT_FALSE(templatesScreen->content()->findChildren<TableSkeleton*>().isEmpty()) << "loading";
    // Two seconds is longer than the one-second delay. The delay stays on for the whole test, so
    // the later reloads need the same step.
    clock.advance(std::chrono::seconds(2));
    settle();
    ASSERT_NE(editor(), nullptr);

    categoryRows = Json::array();
    // Changing the rows does nothing by itself: the provider keeps its value until it is
    // invalidated and asks again.
    container->invalidate(bookingCategoriesProvider);
    clock.advance(std::chrono::seconds(2));
    settle();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_TRUE(labelTexts(templatesScreen->content()).contains(QStringLiteral("No booking categories yet")));
    EXPECT_TRUE(templatesScreen->tiles().empty());

    failing = {QStringLiteral("/booking_categories")};
    container->invalidate(bookingCategoriesProvider);
    clock.advance(std::chrono::seconds(2));
    settle();
    EXPECT_TRUE(labelTexts(templatesScreen->content()).contains(QStringLiteral("No booking categories yet")))
        << "a failed reload keeps what was shown";
    openTemplates();  // a page that never showed the categories shows the failure
    EXPECT_TRUE(labelTexts(templatesScreen->content()).contains(QStringLiteral("Something went wrong")));
    // The failure is lifted and the rows are put back before the button is pressed, because the
    // press starts the request that they answer.
    failing.clear();
    categoryRows = Json::array({category("c1", "ALOHA")});
    ASSERT_TRUE(press(templatesScreen->content(), QStringLiteral("Try again")));
    clock.advance(std::chrono::seconds(2));
    settle();
    ASSERT_NE(editor(), nullptr);
}

TEST_F(EmailTemplatesScreenTest, AnUntouchedEditorFillsInOnceTheTemplatesArrive) {
    // The categories still load, so the page can build an editor for c1 without knowing of its
    // template.
    failing = {QStringLiteral("/email_templates")};
    openTemplates();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->subjectField()->text(), QString()) << "templates failed: the category reads as without one";
    EXPECT_EQ(tileState(QStringLiteral("c1")), QStringLiteral("No template"));

    failing.clear();
    container->invalidate(emailTemplatesProvider);
    // Waits for the text itself, since the editor is already there and its existence says nothing
    // about the reload.
    ASSERT_TRUE(waitFor([&] { return editor()->subjectField()->text() == QStringLiteral("Your ALOHA booking"); }));
    EXPECT_EQ(tileState(QStringLiteral("c1")), QStringLiteral("Ready"));

    // Once the templates are there, reading them again leaves typed text alone.
    type(editor()->subjectField()->input(), QStringLiteral(" now"));
    container->invalidate(emailTemplatesProvider);
    // The stored subject still lacks " now", so an editor that refilled itself from this read
    // would lose the typed end.
    settle();
    EXPECT_EQ(editor()->subjectField()->text(), QStringLiteral("Your ALOHA booking now"));
}

TEST_F(EmailTemplatesScreenTest, TheSendingNoteFollowsTheStoredSettings) {
    // An empty note stands for no note at all. A missing row gives none, just like a usable one,
    // and a host of one blank counts as incomplete.
    const struct {
        const char* name;
        Json rows;
        QString note;
    } cases[] = {
        {"usable", Json::array({settings()}), {}},
        {"no row", Json::array(), {}},
        {"incomplete", Json::array({[] { Json row = settings(); row["host"] = " "; return row; }()}),
         QStringLiteral("SMTP is incomplete, so no template can send yet. Finish it under SMTP Settings.")},
        {"no password", Json::array({[] { Json row = settings(); row["password_set"] = false; return row; }()}),
         QStringLiteral("The SMTP_PASSWORD secret is not set, so nothing can send yet. See SMTP Settings.")},
    };
    // Each round invalidates the settings before it opens a new page, so the page cannot start
    // from the row of the round before.
    for (const auto& c : cases) {
        settingsRows = c.rows;
        container->invalidate(smtpSettingsProvider);
        openTemplates();
        // The labels are joined with a bar, so a note with a second label would no longer equal
        // the expected text.
        const QString shown = templatesScreen->sendingNote() ? labelTexts(templatesScreen->sendingNote()).join(u'|') : QString();
        EXPECT_EQ(shown, c.note) << c.name;
    }
}

TEST_F(EmailTemplatesScreenTest, SavingSendsTheSplitAddressesAndKeepsTheTextAsTyped) {
    openTemplates();
    EmailTemplateEditor* shown = editor();
    EXPECT_FALSE(shown->saveButton()->isEnabled()) << "nothing changed yet";
    EXPECT_EQ(shown->saveButton()->label(), QStringLiteral("Saved"));

    // The stray separators around the one address must vanish from the request but stay in the
    // field. The body checked below therefore has one cc entry, while the field still holds its
    // leading and trailing separators.
    type(shown->ccField()->input(), QStringLiteral(" ,;a@example.com ;, "));
    type(shown->bccField()->input(), QStringLiteral("b@example.com; c@example.com"));
    EXPECT_EQ(shown->saveButton()->label(), QStringLiteral("Save"));
    ASSERT_TRUE(shown->saveButton()->isEnabled());
    shown->saveButton()->click();
    // Waits for the toast as well as the end of the save, as both are read below.
    ASSERT_TRUE(waitFor([&] { return !shown->isSaving() && !toasts().isEmpty(); }));

    ASSERT_EQ(templateWrites().size(), 1u);
    const Json body = bodyOf(templateWrites().back());
    EXPECT_EQ(body["cc"], Json::array({"a@example.com"}));
    EXPECT_EQ(body["bcc"], Json::array({"b@example.com", "c@example.com"}));
    EXPECT_EQ(body["category_id"], "c1");
    EXPECT_EQ(toastText(), QStringLiteral("ALOHA template saved."));
    // The fixture does not store the write: its row for t1 still has an empty cc list. A refill
    // from a later read would therefore clear this field.
    EXPECT_EQ(shown->ccField()->text(), QStringLiteral(" ,;a@example.com ;, ")) << "the field keeps what was typed";
    EXPECT_EQ(shown->saveButton()->label(), QStringLiteral("Saved"));
    EXPECT_FALSE(shown->saveButton()->isEnabled());
    EXPECT_EQ(editor(), shown) << "the same editor receives the template read again";

    // A refused save keeps the editor dirty; a blank subject sends nothing.
    failing = {QStringLiteral("/email_templates")};
    type(shown->subjectField()->input(), QStringLiteral("!"));
    shown->saveButton()->click();
    // The toast of the first save may still be there, so the wait asks for the exact text; "any
    // toast" could be met too early.
    ASSERT_TRUE(waitFor([&] { return !shown->isSaving() && toastText() == QStringLiteral("One of the values entered is not allowed."); }));
    EXPECT_TRUE(shown->saveButton()->isEnabled());
    shown->subjectField()->setText(QStringLiteral("   "));
    // Counted after the refused save, which also sent a request, so the comparison below covers
    // the blank subject alone.
    const std::size_t writes = templateWrites().size();
    shown->saveButton()->click();
    settle();
    EXPECT_EQ(toastText(), QStringLiteral("A confirmation email needs a subject."));
    EXPECT_EQ(templateWrites().size(), writes);
}

TEST_F(EmailTemplatesScreenTest, UnknownPlaceholdersAreListedAndStayUnfilledInThePreview) {
    openTemplates();
    EmailTemplateEditor* shown = editor();
    // The unknown {{nope}} stands in both subject and body, and the warning names it twice:
    // repeats are not merged. The warning drops the spaces inside the braces, whereas the preview
    // leaves an unknown placeholder just as it was typed. A known one is filled even with spaces,
    // so {{ name }} becomes the sample client.
    shown->subjectField()->setText(QStringLiteral("{{nope}} for {{ name }}"));
    shown->bodyField()->setPlainText(QStringLiteral("<p>Dear {{ customer_name }}, {{nope}}</p>"));
    settle();
    EXPECT_EQ(shown->warningText(), QStringLiteral("These placeholders will never fill and will reach the client as literal "
                                                   "text: {{customer_name}}, {{nope}}, {{nope}}"));
    EXPECT_EQ(shown->preview()->subjectText(), QStringLiteral("{{nope}} for Corwin Halvey"));
    EXPECT_EQ(shown->preview()->bodyText(), QStringLiteral("Dear {{ customer_name }}, {{nope}}"));

    // Both fields have to be replaced, since either one can keep the warning alive.
    shown->bodyField()->setPlainText(QStringLiteral("<p>Hi</p>"));
    shown->subjectField()->setText(QStringLiteral("Hi"));
    settle();
    EXPECT_EQ(shown->warningText(), QString());
}

TEST_F(EmailTemplatesScreenTest, FieldsGoInAtTheCursorOrAtTheEnd) {
    openTemplates();
    EmailTemplateEditor* shown = editor();
    // The positions used further down are counted in this exact text, so the test stops if it
    // differs.
    ASSERT_EQ(shown->bodyField()->toPlainText(), QStringLiteral("<p>Hi {{first_name}}</p>"));
    ASSERT_TRUE(press(shown, QStringLiteral("+ Client full name")));
    EXPECT_EQ(shown->bodyField()->toPlainText(), QStringLiteral("<p>Hi {{first_name}}</p>{{name}}")) << "no cursor yet: at the end";

    // textCursor() returns a copy. Moving it changes nothing in the field until setTextCursor()
    // hands it back.
    QTextCursor cursor = shown->bodyField()->textCursor();
    // The first call sets both anchor and position to 3, just after "<p>". The second moves the
    // position to 5 and leaves the anchor, which selects the two letters that the placeholder then
    // replaces.
    cursor.setPosition(3);
    cursor.setPosition(5, QTextCursor::KeepAnchor);  // "Hi"
    shown->bodyField()->setTextCursor(cursor);
    ASSERT_TRUE(press(shown, QStringLiteral("+ Appointment date")));
    EXPECT_EQ(shown->bodyField()->toPlainText(), QStringLiteral("<p>{{schedule_date}} {{first_name}}</p>{{name}}"));
    // The placeholder is 17 characters long, so the cursor ends at 3 + 17 = 20, right behind it.
    EXPECT_EQ(shown->bodyField()->textCursor().position(), 3 + QStringLiteral("{{schedule_date}}").size());
    EXPECT_FALSE(shown->bodyField()->textCursor().hasSelection());
    // Pressing the button must give the focus back to the body, so that typing can go on there.
    EXPECT_TRUE(shown->bodyField()->hasFocus());
}

TEST_F(EmailTemplatesScreenTest, AttachmentsAreAddedCheckedForSizeAndRemoved) {
    QTemporaryDir dir;
    // The space and the # have to survive into the toast and the stored row. The upload's path is
    // matched by its prefix, so the object's own name is left open.
    const QString small = dir.filePath(QStringLiteral("Price list #2.pdf"));
    const QString large = dir.filePath(QStringLiteral("big.bin"));
    {
        // The files close at the end of this scope, which puts their contents on disk before the
        // panel opens them.
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7");
        QFile big(large);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One byte over the limit: 10 * 1024 * 1024 + 1 = 10485761.
        ASSERT_TRUE(big.resize(10 * 1024 * 1024 + 1));
    }
    openTemplates();
    EmailAttachmentsPanel* panel = editor()->attachments();
    // Counts over every request recorded so far, so the numbers in the table below are running
    // totals and not per case.
    const auto uploads = [this] {
        return std::count_if(transport->requests.begin(), transport->requests.end(), [](const supabase::HttpRequest& r) {
            return r.method == "POST" && r.url.path().startsWith(QStringLiteral("/storage/v1/object/email-attachments/"));
        });
    };

    // The order matters. "cancelled" expects no toast, which holds only while none has been shown,
    // and the upload comes last so that the two cases before it can expect a count of 0.
    const struct {
        const char* name;
        std::optional<QString> picked;
        QString toast;
        long uploads;
    } cases[] = {
        {"cancelled", std::nullopt, {}, 0},
        {"too large", large, QStringLiteral("That file is larger than 10 MB and cannot be attached."), 0},
        {"attached", small, QStringLiteral("Price list #2.pdf attached."), 1},
    };
    for (const auto& c : cases) {
        picker->path = c.picked;
        panel->addButton()->click();
        ASSERT_TRUE(waitFor([&] { return !panel->isUploading(); })) << c.name;
        settle();
        EXPECT_EQ(toastText(), c.toast) << c.name;
        EXPECT_EQ(uploads(), c.uploads) << c.name;
    }
    // The hyphen and the underscore tell two things apart: email-attachments is the storage bucket
    // that takes the file, email_attachments the table that takes its row.
    const Json row = bodyOf(sent(QStringLiteral("/email_attachments"), "POST").back());
    EXPECT_EQ(row["file_name"], "Price list #2.pdf");
    // The size of the contents written above: "%PDF-1.7" is 8 bytes.
    EXPECT_EQ(row["file_size"], 8);

    QToolButton* remove = nullptr;
    for (QToolButton* button : panel->findChildren<QToolButton*>()) {
        if (button->toolTip() == QStringLiteral("Remove")) {
            remove = button;
        }
    }
    ASSERT_NE(remove, nullptr);
    remove->click();
    // The path ends at the bucket, because Supabase storage takes the names of the objects to
    // delete in the request body. By the time this request is seen, the table row's delete must
    // have been sent too, exactly once.
    ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/storage/v1/object/email-attachments"), "DELETE").empty(); }));
    EXPECT_EQ(sent(QStringLiteral("/email_attachments"), "DELETE").size(), 1u);

    // A category without a template has nothing to attach to.
    container->notifier(email_templates::selectedCategoryProvider).set(QStringLiteral("c4"));
    settle();
    EXPECT_FALSE(editor()->attachments()->addButton()->isEnabled());
    EXPECT_TRUE(labelTexts(editor()->attachments()).contains(QStringLiteral("Save the template once before adding attachments.")));
}

TEST(EmailTemplateText, PreviewStripsMarkupToPlainText) {
    // In the first case &amp;lt; becomes &lt; and then <, and the resulting <b> stays, so tags are
    // removed before entities are decoded. The third case has more than two line breaks in a row
    // and keeps two. In the fourth the image leaves nothing behind, and &copy; stays because it is
    // not among the decoded entities.
    const struct {
        QString html;
        QString text;
    } cases[] = {
        {QStringLiteral("<p>Hi Corwin</p><p>&amp;lt;b&amp;gt;</p>"), QStringLiteral("Hi Corwin\n<b>")},
        {QStringLiteral("a<BR>b<br/>c<br />d"), QStringLiteral("a\nb\nc\nd")},
        {QStringLiteral("<div>x</div>\n\n\n\n<H2>y</H2>"), QStringLiteral("x\n\ny")},
        {QStringLiteral("<b>x</b><img src=\"https://example.com/t.png\">&nbsp;&quot;q&quot; &copy;"),
         QStringLiteral("x \"q\" &copy;")},
        {QStringLiteral("  <ul><li>one</li><li>two</li></ul>  "), QStringLiteral("one\ntwo")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EmailPreviewPane::stripHtml(c.html), c.text) << c.html.toStdString();
    }
}

TEST(EmailTemplateText, AddressListsSplitAtCommasAndSemicolons) {
    // Pieces are trimmed and empty ones dropped, so a text of separators adds nothing. There is no
    // check of the form: "not an address" comes back as one entry, because blanks inside a piece
    // do not split it.
    const struct {
        QString text;
        QStringList addresses;
    } cases[] = {
        {QStringLiteral(""), {}},
        {QStringLiteral(" , ;a@example.com;;, "), {QStringLiteral("a@example.com")}},
        {QStringLiteral("a@x.com; b@y.com,c@z.com"), {QStringLiteral("a@x.com"), QStringLiteral("b@y.com"), QStringLiteral("c@z.com")}},
        {QStringLiteral("not an address"), {QStringLiteral("not an address")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EmailTemplateEditor::_split(c.text), c.addresses) << c.text.toStdString();
    }
}

}  // namespace
