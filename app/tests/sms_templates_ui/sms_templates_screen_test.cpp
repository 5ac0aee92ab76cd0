/*
 * Drives the templates page and its dialog the way a user would and compares what they show and
 * send. Each test sets the rows the backend will answer, opens the page, then works through tiles,
 * buttons and dialog fields. Texts are read back from the widgets, and writes from the requests
 * the transport recorded. Many tests loop over a table of cases on one page or one dialog, so a
 * case also shows that nothing is left over from the case before it.
 */
#include "sms_templates_fixture.h"

#include "features/sms/application/sms_providers.h"
#include "features/sms/presentation/sms_templates_dialog.h"
#include "features/sms/presentation/sms_templates_preview.h"
#include "features/sms/presentation/sms_templates_screen.h"
#include "features/sms/presentation/sms_templates_tile.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/text_field.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace zelmo;
using test::templateRow;

namespace {

// The id of the fixture's ALOHA category, which is active and so is offered in the dialog's
// dropdown.
const QString kAloha = QStringLiteral("c1");

class SmsTemplatesScreenTest : public test::SmsTemplatesFixture {
protected:
    // The titles of the cards the page shows, top to bottom.
    QStringList cardTitles() const {
        // Cards without a header add nothing. A header adds each of its label texts, so a second
        // label in a header would show up as another title.
        QStringList titles;
        for (const SectionCard* card : page->content()->findChildren<SectionCard*>()) {
            if (card->header()) {
                titles.append(labelTexts(card->header()));
            }
        }
        return titles;
    }

    SmsTemplatesDialog* openNew() {
        // The result of the press is not looked at; if no dialog opens, the caller gets null and
        // has to assert on it.
        press(page->header(), QStringLiteral("New Template"));
        return dialog();
    }

    QStringList dropdownTexts(AppDropdown* dropdown) const {
        QStringList texts;
        for (int n = 0; n < dropdown->combo()->count(); ++n) {
            texts.append(dropdown->combo()->itemText(n));
        }
        return texts;
    }
};

TEST_F(SmsTemplatesScreenTest, TemplatesAreGroupedByWhetherTheyConfirmABookingCategory) {
    const Json linked = templateRow("t1", "Aloha confirmed", "booking_confirmation", "See you {{appointment_date}}", true,
                                    kAloha, QStringLiteral("ALOHA"));
    const Json general1 = templateRow("t2", "Running late", "custom", "Running late");
    const Json general2 = templateRow("t3", "Callback", "callback_reminder", "We will call back");
    // One linked row is enough to split the page into two cards, and General stays even when it is
    // empty, with a line saying so. Without links there is a single card named Templates. In the
    // last case the rows arrive as t2, t1, t3 and show as t1, t2, t3: the linked one moves to the
    // front and the others keep their order.
    const struct {
        const char* name;
        Json rows;
        QStringList titles;
        bool allLinkedText;
        QStringList order;
    } cases[] = {
        {"only linked", Json::array({linked}), {"Booking confirmation texts", "General"}, true, {"t1"}},
        {"none linked", Json::array({general1, general2}), {"Templates"}, false, {"t2", "t3"}},
        {"both", Json::array({general1, linked, general2}), {"Booking confirmation texts", "General"}, false, {"t1", "t2", "t3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows must be in place before the provider is invalidated, as the new read answers
        // with whatever they hold then.
        templateRows = c.rows;
        // The list is kept across visits; each case reads it anew.
        container->invalidate(smsTemplatesProvider);
        openPage();
        EXPECT_EQ(cardTitles(), c.titles);
        // Compared in both directions, so the line must also be absent when General has rows of
        // its own.
        EXPECT_EQ(labelTexts(page->content()).contains(QStringLiteral("Every template is currently linked to a booking category.")),
                  c.allLinkedText);
        QStringList order;
        for (const SmsTemplatesTile* shown : page->tiles()) {
            order.append(shown->smsTemplate().id);
        }
        EXPECT_EQ(order, c.order);
    }
    EXPECT_TRUE(labelTexts(page).contains(
        QStringLiteral("Linking a template to a booking category makes it the SMS that goes out when a booking in that "
                       "category is confirmed. Only one active template per category.")));
}

TEST_F(SmsTemplatesScreenTest, RowsCountCharactersAndSegmentsAndMarkWhatNeedsAttention) {
    // A single plain SMS holds 160 characters, but the parts of a longer one hold 153, so 161
    // characters make 2 segments. The accent case is unicode because of the ô, which the GSM
    // alphabet lacks, although it has the à; its 16 characters still fit one segment of 70. A
    // promotional text is flagged until it contains the word stop, in either case of letters.
    const struct {
        const char* id;
        QString body;
        const char* category;
        bool active;
        QString counter;
        bool warning;
    } cases[] = {
        {"empty", QString(), "custom", true, "0 chars  -  0 segments", false},
        {"exact", QString(160, u'a'), "custom", true, "160 chars  -  1 segment", false},
        {"long", QString(161, u'a'), "custom", false, "161 chars  -  2 segments", false},
        {"accent", QStringLiteral("Merci, à bientôt"), "follow_up", true, "16 chars  -  1 segment  -  unicode", false},
        {"promo", QStringLiteral("50% off this week"), "promotional", true, "17 chars  -  1 segment", true},
        {"promo-stop", QStringLiteral("50% off. Reply stop to opt out"), "promotional", true, "30 chars  -  1 segment", false},
    };
    for (const auto& c : cases) {
        // The id doubles as the name, and no category is passed, so these rows are unlinked.
        templateRows.push_back(templateRow(c.id, c.id, c.category, c.body, c.active));
    }
    openPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SmsTemplatesTile* shown = tile(c.id);
        // Stops the test here, since the lines below read through the pointer.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->counterLabel()->text(), c.counter);
        EXPECT_EQ(shown->optOutWarning() != nullptr, c.warning);
        EXPECT_EQ(shown->inactivePill() != nullptr, !c.active);
        // The pill stands for a linked booking category, not for the template's type, so none of
        // these unlinked rows has one.
        EXPECT_EQ(shown->categoryPill(), nullptr);
    }
}

TEST_F(SmsTemplatesScreenTest, TheDialogCountsWarnsAndPreviewsAsTheBodyIsTyped) {
    openPage();
    SmsTemplatesDialog* form = openNew();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("New SMS Template"));
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Create"));
    // A new template starts with the custom type, which asks for no opt-out words.
    EXPECT_EQ(form->typeDropdown()->currentValue(), QVariant(QStringLiteral("custom")));
    // Only active categories, after "Not linked".
    EXPECT_EQ(dropdownTexts(form->categoryDropdown()), (QStringList{"Not linked", "ALOHA", "CRUISES"}));
    // With an empty body there is nothing to preview.
    EXPECT_FALSE(form->preview()->isVisibleTo(form));

    const QString billingNote = QStringLiteral("This is 4 segments, so it bills as 4 messages each time it is sent.");
    // Three plain parts hold 3 x 153 = 459 characters, so the 460th starts a fourth segment and
    // brings the billing note. Counting is done on the text as typed, braces and inner spaces
    // included, which gives 75 for the unknown keys. {{ leads }} and {{leads}} are one key once
    // the spaces are trimmed, so it is named once, and names follow the order of first use. Keys
    // with a space, a dot or nothing inside count as unknown too.
    const struct {
        const char* name;
        QString body;
        QString counter;
        QStringList notes;
    } cases[] = {
        {"empty", QString(), "0 chars  -  0 segments", {}},
        {"three segments", QString(459, u'a'), "459 chars  -  3 segments", {}},
        {"four segments", QString(460, u'a'), "460 chars  -  4 segments", {billingNote}},
        {"unicode", QStringLiteral("Salamat po ❤"), "12 chars  -  1 segment  -  unicode (70/segment)", {}},
        {"unknown keys", QStringLiteral("Hi {{ first_name }}, {{booking_reference}} {{ leads }} {{leads}} {{ nope }}"),
         "75 chars  -  1 segment",
         {"These variables will never fill and will send as literal text: {{leads}}, {{nope}}"}},
        {"keys of any shape", QStringLiteral("Hi {{first name}} {{contact.first_name}} {{}}"), "45 chars  -  1 segment",
         {"These variables will never fill and will send as literal text: {{first name}}, {{contact.first_name}}, {{}}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same dialog takes each body in turn, so the empty note list after the four segment
        // case also proves that the billing note goes away again.
        form->bodyEdit()->setPlainText(c.body);
        settle();
        EXPECT_EQ(form->counterLabel()->text(), c.counter);
        EXPECT_EQ(form->noteTexts(), c.notes);
    }

    // Known placeholders take their samples; others stay as typed.
    form->bodyEdit()->setPlainText(QStringLiteral("Hi {{ first_name }}, see you {{appointment_date}}. {{leads}}"));
    settle();
    EXPECT_TRUE(form->preview()->isVisibleTo(form));
    // Spaces inside the braces do not stop a known key from being filled.
    EXPECT_EQ(form->preview()->shownText(), QStringLiteral("Hi Corwin, see you August 1, 2026. {{leads}}"));
    // A body of only blanks counts as empty for the preview.
    form->bodyEdit()->setPlainText(QStringLiteral("  \n "));
    settle();
    EXPECT_FALSE(form->preview()->isVisibleTo(form));

    // Promotional without STOP: the gavel note, gone once STOP is written.
    const QString promoNote = QStringLiteral(
        "Promotional messages need opt-out language such as \"Reply STOP to unsubscribe\" to stay deliverable in the US.");
    form->bodyEdit()->setPlainText(QStringLiteral("Half price this week"));
    // Entry 4 of the type dropdown is the promotional one. The body is written first, so the note
    // has to come from the change of type.
    choose(form->typeDropdown(), 4);
    EXPECT_EQ(form->noteTexts(), QStringList{promoNote});
    form->bodyEdit()->setPlainText(QStringLiteral("Half price this week. Reply Stop to opt out"));
    // Read without settling first: the notes follow the text at once. "Stop" in mixed case is
    // enough.
    EXPECT_TRUE(form->noteTexts().isEmpty());
}

TEST_F(SmsTemplatesScreenTest, SavingChecksTheFieldsSendsTheTemplateAndReadsTheListAgain) {
    openPage();
    SmsTemplatesDialog* form = openNew();
    ASSERT_NE(form, nullptr);
    // Blanks alone are no name and no message. Both fields report their error from one press, and
    // nothing is sent.
    form->nameField()->setText(QStringLiteral("   "));
    form->bodyEdit()->setPlainText(QStringLiteral(" \n"));
    form->saveButton()->click();
    settle();
    EXPECT_EQ(form->nameField()->error(), std::optional<QString>(QStringLiteral("Give the template a name agents will recognise.")));
    EXPECT_EQ(form->bodyError(), std::optional<QString>(QStringLiteral("A template needs a message.")));
    EXPECT_TRUE(writes("POST").empty());

    // Another active template already confirms ALOHA: the dialog stays with the toast naming it.
    clashingTemplate = QStringLiteral("Aloha confirmed");
    form->nameField()->setText(QStringLiteral("Aloha v2"));
    form->bodyEdit()->setPlainText(QStringLiteral("Hi {{first_name}}, you're booked"));
    // Entry 1 is booking_confirmation, as the row sent further down shows.
    choose(form->typeDropdown(), 1);
    // Entry 0 is "Not linked", so entry 1 is ALOHA with the id c1.
    choose(form->categoryDropdown(), 1);
    form->saveButton()->click();
    // The clash is only known once the backend has answered, so the toast is waited for.
    ASSERT_TRUE(waitFor([this] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), QStringLiteral("\"Aloha confirmed\" is already the active confirmation text for that category. "
                                          "Deactivate it first, or unlink this one."));
    // Comparing with form proves it is the same dialog and not a new one, with its text kept and
    // the saving state ended, so the user can correct it and press again.
    ASSERT_EQ(dialog(), form);
    EXPECT_FALSE(form->isSaving());
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Aloha v2"));
    // The check runs before the insert, so a clash leaves no request to undo.
    EXPECT_TRUE(writes("POST").empty());

    // Saved inactive, nothing clashes: the row goes as chosen, the dialog closes, the list reloads.
    clashingTemplate.reset();
    // Clash checks are GETs on the same path, so the count so far is taken as the base for
    // noticing a later read.
    const std::size_t reads = writes("GET").size();
    // A new template starts active; one click turns it off.
    form->activeSwitch()->click();
    form->saveButton()->click();
    ASSERT_TRUE(waitFor([this] { return !writes("POST").empty(); }));
    // No POST had gone out before this save, so the first one is the one wanted.
    const Json row = bodyOf(writes("POST").front());
    EXPECT_EQ(row["name"], "Aloha v2");
    EXPECT_EQ(row["category"], "booking_confirmation");
    EXPECT_EQ(row["booking_category_id"], "c1");
    EXPECT_EQ(row["is_active"], false);
    EXPECT_EQ(row["body"], "Hi {{first_name}}, you're booked");
    ASSERT_TRUE(waitFor([this] { return dialog() == nullptr; }));
    EXPECT_TRUE(waitFor([&] { return writes("GET").size() > reads; }));
}

TEST_F(SmsTemplatesScreenTest, ALinkToACategoryNoLongerOfferedIsKeptOnSave) {
    // HAWAII is switched off; "c9" is not listed at all (deleted, or hidden from this user).
    templateRows = Json::array({
        templateRow("t1", "Hawaii confirmed", "booking_confirmation", "Aloha!", true, QStringLiteral("c2"), QStringLiteral("HAWAII")),
        templateRow("t2", "Old promo", "promotional", "Sale. Reply STOP to end", false, QStringLiteral("c9"), QStringLiteral("SPRING")),
        templateRow("t3", "Plain", "custom", "Hello"),
    });
    openPage();
    // The dropdown offers active categories plus the template's own link when that is not among
    // them, marked as inactive and placed last. For c9, which the category list does not hold, the
    // name SPRING can only come from the row's embedded category. Without the extra entry a plain
    // save would have nothing to select for the old link and could lose it.
    const struct {
        const char* id;
        QStringList entries;
        QString chosen;
        Json sentLink;
    } cases[] = {
        {"t1", {"Not linked", "ALOHA", "CRUISES", "HAWAII (inactive)"}, "HAWAII (inactive)", "c2"},
        {"t2", {"Not linked", "ALOHA", "CRUISES", "SPRING (inactive)"}, "SPRING (inactive)", "c9"},
        {"t3", {"Not linked", "ALOHA", "CRUISES"}, "Not linked", nullptr},
    };
    // Recorded requests add up over the whole test, so the loop waits for as many PATCHes as there
    // were saves: 1, 2, then 3.
    int saves = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The tile is looked up anew for each case. The backend keeps answering the same three
        // rows after a save, so the next id is still there.
        tile(c.id)->editButton()->click();
        settle();
        SmsTemplatesDialog* form = dialog();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Save"));
        EXPECT_EQ(dropdownTexts(form->categoryDropdown()), c.entries);
        EXPECT_EQ(form->categoryDropdown()->combo()->currentText(), c.chosen);
        form->saveButton()->click();
        ++saves;
        // Waiting for the dialog to close as well keeps the next round from picking up the old
        // form.
        ASSERT_TRUE(waitFor([&] { return int(writes("PATCH").size()) == saves && dialog() == nullptr; }));
        const supabase::HttpRequest& patch = writes("PATCH").back();
        EXPECT_TRUE(supabase::test::decodedQuery(patch).contains(QStringLiteral("id=eq.") + QString::fromLatin1(c.id)));
        EXPECT_EQ(bodyOf(patch)["booking_category_id"], c.sentLink);
    }
    // The reloaded t1 still carries its link, so the pill shows although HAWAII is inactive.
    EXPECT_EQ(tile(QStringLiteral("t1"))->categoryPill() != nullptr, true);
}

TEST_F(SmsTemplatesScreenTest, DeletingAsksWithWhatItStopsAndReportsTheOutcome) {
    templateRows = Json::array({
        templateRow("t1", "Aloha confirmed", "booking_confirmation", "See you", true, kAloha, QStringLiteral("ALOHA")),
        templateRow("t2", "Running late", "custom", "Running late"),
    });
    openPage();
    // The question depends on the link: for a linked template it names the category that loses its
    // text, for an unlinked one it speaks of agents picking it.
    const struct {
        const char* id;
        QString title;
        QString text;
    } cases[] = {
        {"t1", "Delete \"Aloha confirmed\"?",
         "Bookings in ALOHA will stop sending a confirmation SMS. The email still goes out."},
        {"t2", "Delete \"Running late\"?",
         "Agents will no longer be able to pick this template. Messages already sent are unaffected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        tile(c.id)->deleteButton()->click();
        settle();
        auto* confirm = openDialog<ConfirmDialog>();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->windowTitle(), c.title);
        EXPECT_TRUE(labelTexts(confirm).contains(c.text));
        // Dismissing in both cases is what lets the check after the loop expect no DELETE at all.
        confirm->dismissButton()->click();
        settle();
    }
    EXPECT_TRUE(writes("DELETE").empty());

    tile(QStringLiteral("t2"))->deleteButton()->click();
    settle();
    openDialog<ConfirmDialog>()->actionButton()->click();
    ASSERT_TRUE(waitFor([this] { return toastText() == QStringLiteral("Template deleted."); }));
    // The dismissed questions sent nothing, so this is the first DELETE of the test.
    ASSERT_EQ(writes("DELETE").size(), 1u);
    EXPECT_TRUE(supabase::test::decodedQuery(writes("DELETE").front()).contains(QStringLiteral("id=eq.t2")));

    // From here the backend answers writes with 403, while reads go on working.
    writesFail = true;
    tile(QStringLiteral("t1"))->deleteButton()->click();
    settle();
    openDialog<ConfirmDialog>()->actionButton()->click();
    // The toast from the first delete may still be up, so the wait needs the second request and a
    // different text. An empty text would also end it, which is why the next line asks for some
    // text.
    ASSERT_TRUE(waitFor([this] { return writes("DELETE").size() == 2 && toastText() != QStringLiteral("Template deleted."); }));
    EXPECT_FALSE(toastText().isEmpty());
    // A refused delete must leave the tile on the page.
    EXPECT_NE(tile(QStringLiteral("t1")), nullptr);
}

TEST_F(SmsTemplatesScreenTest, AFailedOrEmptyListOffersTheWayOn) {
    listFails = true;
    openPage();
    EXPECT_TRUE(labelTexts(page->content()).contains(QStringLiteral("Something went wrong")));
    // The backend has to recover before the press, since the retry reads the flag when its request
    // arrives.
    listFails = false;
    templateRows = Json::array();
    ASSERT_TRUE(press(page->content(), QStringLiteral("Try again")));
    ASSERT_TRUE(waitFor([this] { return labelTexts(page->content()).contains(QStringLiteral("No templates yet")); }));
    EXPECT_TRUE(labelTexts(page->content())
                    .contains(QStringLiteral("Templates save agents from retyping the same message and keep the wording "
                                             "consistent.")));
    // Searched in the content and not in the header, so it is the empty state's own button that
    // has to open the dialog.
    ASSERT_TRUE(press(page->content(), QStringLiteral("New Template")));
    EXPECT_NE(dialog(), nullptr);
}

}  // namespace
