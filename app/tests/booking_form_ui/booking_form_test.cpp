/*
 * Drives the booking form as a user would and checks its validation, the rows it writes, pasted
 * text, contact picks, editing, categories, theme changes and layout. Tests open it with openForm
 * or through the opener provider, fill fields directly or by key presses, and save with a click
 * followed by settleLoads. The outcome is then read from `result`, the recorded inserts, updates
 * and procedure calls, and the toast. Switches such as `insertsFail` must be set before the
 * request they affect, and the records grow within a test, so loops compare with a count taken
 * earlier.
 */
#include "booking_form_ui_fixture.h"

#include "../widgets/ui_shot.h"

#include "core/notifications/toast_bar.h"
#include "core/theme/app_theme.h"
#include "features/booking/application/booking_providers.h"
#include "features/booking/presentation/booking_form_category_field.h"
#include "features/booking/presentation/booking_form_choice_field.h"
#include "features/booking/presentation/booking_form_dialog.h"
#include "features/booking/presentation/booking_form_name_field.h"
#include "features/booking/presentation/booking_form_paste_box.h"
#include "features/booking/presentation/booking_form_row.h"
#include "features/booking/presentation/booking_form_schedule.h"
#include "features/booking/application/booking_form_opener_provider.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/kit_calendar.h"
#include "shared/widgets/text_field.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zelmo::test {
namespace {

const QString kShots = QStringLiteral(ZELMO_UI_SHOTS_DIR "/booking");

class BookingFormTest : public BookingFormUiFixture {
protected:
    BookingFormTest() {
        // The two contacts differ on purpose: Ann has a mobile but no primary phone and belongs to
        // a company, while Bo has a primary phone and no company.
        contactRows = Json::array({
            contactRow(QStringLiteral("c-ann"), QStringLiteral("Ann Lee"), std::nullopt, QStringLiteral("2125550188"),
                       QStringLiteral("ann@example.com"), QStringLiteral("PH"), QStringLiteral("Lee Travel")),
            contactRow(QStringLiteral("c-bo"), QStringLiteral("Bo Grant"), QStringLiteral("3105550123"),
                       std::nullopt, QStringLiteral("bo@example.com"), QStringLiteral("CA")),
        });
    }

    static void save(BookingFormDialog* form) {
        // A successful save closes the form, so a caller that looks at the form afterwards should
        // hold it in a QPointer.
        form->saveButton()->click();
        settleLoads();
    }

    // Fills every required value with one that passes.
    static void fillValid(BookingFormDialog* form) {
        // The category is not set here. Callers pass one to openForm, or leave it out to have the
        // save refused.
        form->nameField()->setText(QStringLiteral("Ann Lee"));
        form->numberField()->setText(QStringLiteral("2125550188"));
        form->emailField()->setText(QStringLiteral("ann@example.com"));
        form->schedule()->setDate(QDate(2026, 3, 5));
        form->schedule()->setTime(QTime(21, 5));
    }

    // Types into the name field and picks the offered contact named `name`, as a user does.
    static void pickContact(BookingFormDialog* form, const QString& typed, const QString& name) {
        BookingFormNameField* field = form->nameField();
        field->input()->setFocus();
        // Clears the name left by an earlier pick, so that the typed letters alone decide which
        // contacts are offered.
        field->input()->clear();
        // Real key presses are needed: QLineEdit reports setText as a change but not as an edit,
        // and the completer reacts to edits.
        QTest::keyClicks(field->input(), typed);
        QCompleter* completer = field->completer();
        QAbstractItemView* popup = completer->popup();
        ASSERT_TRUE(popup->isVisible()) << typed.toStdString();
        // The completion model holds the rows that match the typed text, not the whole contact
        // list.
        for (int row = 0; row < completer->completionModel()->rowCount(); ++row) {
            const QModelIndex index = completer->completionModel()->index(row, 0);
            // An offered row may carry more than the name, as in "Ann Lee  --  Lee Travel", so the
            // start of the text is compared.
            if (index.data().toString().startsWith(name)) {
                popup->setCurrentIndex(index);
                QTest::keyClick(popup, Qt::Key_Return);
                settle();
                return;
            }
        }
        // FAIL returns from this helper only; the test that called it goes on.
        FAIL() << "no contact offered for " << name.toStdString();
    }

    static QStringList dropdownTexts(AppDropdown* dropdown) {
        QStringList texts;
        for (int i = 0; i < dropdown->combo()->count(); ++i) {
            texts.append(dropdown->combo()->itemText(i));
        }
        return texts;
    }
};

TEST_F(BookingFormTest, SavingChecksTheFieldsThenTheChoicesBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        QString age, number, email, name;
        bool category, date, time;
        QString ageError, numberError, emailError, toast;
    };
    // An empty string stands for "no error expected". A row with four of them has to be saved,
    // which is so for the first row alone.
    const QString ok = {};
    // The ages mark the limits: 130 passes, 131 and 0 do not, and an empty age is accepted. The
    // last rows have valid fields and fail on the name, the category or the schedule, which are
    // reported by a toast and have no error under a field.
    const std::vector<Case> cases{
        {"oldest age", "130", "2125550188", "ann@example.com", "Ann", true, true, true, ok, ok, ok, ok},
        {"too old", "131", "2125550188", "ann@example.com", "Ann", true, true, true, "Enter a real age.", ok, ok, ok},
        {"zero", "0", "2125550188", "ann@example.com", "Ann", true, true, true, "Enter a real age.", ok, ok, ok},
        {"not digits", "abc", "2125550188", "ann@example.com", "Ann", true, true, true, "Enter a real age.", ok, ok, ok},
        {"blank number", "", "  ", "ann@example.com", "Ann", true, true, true, ok,
         "A booking needs a callable number.", ok, ok},
        {"short number", "", "12345", "ann@example.com", "Ann", true, true, true, ok, "Not a dialable number", ok, ok},
        {"letters for zeros", "", "212555O1O1abc safe cl", "ann@example.com", "Ann", true, true, true, ok,
         "Not a dialable number", ok, ok},
        {"no such area code", "", "555 014 2277", "ann@example.com", "Ann", true, true, true, ok,
         "Not a dialable number", ok, ok},
        {"blank email", "", "2125550188", " ", "Ann", true, true, true, ok, ok,
         "The confirmation email needs somewhere to go.", ok},
        {"no dot after @", "", "2125550188", "ann@example", "Ann", true, true, true, ok, ok,
         "That email address is not valid.", ok},
        {"every field fails, the first is said", "0", "", "x", "", false, false, false, "Enter a real age.",
         "A booking needs a callable number.", "That email address is not valid.", ok},
        {"no name", "", "2125550188", "ann@example.com", "  ", true, true, true, ok, ok, ok, "The client needs a name."},
        {"no category", "", "2125550188", "ann@example.com", "Ann", false, true, true, ok, ok, ok,
         "Pick a category for this booking."},
        {"no time", "", "2125550188", "ann@example.com", "Ann", true, true, false, ok, ok, ok,
         "A booking needs a date and a time."},
        {"no date", "", "2125550188", "ann@example.com", "Ann", true, false, true, ok, ok, ok,
         "A booking needs a date and a time."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the toasts of the previous round, so that the text read below belongs to this
        // save.
        qDeleteAll(toasts());
        const std::size_t insertsBefore = inserts().size();
        // A QPointer, because the form of the passing case closes and may be deleted before it is
        // looked at again.
        QPointer<BookingFormDialog> form =
            openForm(std::nullopt, c.category ? std::optional(QStringLiteral("cat-resorts")) : std::nullopt);
        ASSERT_FALSE(form.isNull());
        form->nameField()->setText(c.name);
        form->ageField()->setText(c.age);
        form->numberField()->setText(c.number);
        form->emailField()->setText(c.email);
        form->schedule()->setDate(c.date ? std::optional(QDate(2026, 3, 12)) : std::nullopt);
        form->schedule()->setTime(c.time ? std::optional(QTime(10, 0)) : std::nullopt);
        save(form);
        // A field's refusal is said above the form too, the first one only, and its field is in sight.
        const QString fieldError = !c.ageError.isEmpty() ? c.ageError : !c.numberError.isEmpty() ? c.numberError : c.emailError;
        // The expected toast is the first field error in the order age, number, e-mail. The name,
        // category or schedule message counts only when no field has an error, so the row where
        // everything fails says "Enter a real age.".
        EXPECT_EQ(toastText(), fieldError.isEmpty() ? c.toast : fieldError);
        // Holds only when the number is the first field at fault. A non-empty visible region means
        // the form scrolled it into view.
        if (fieldError == c.numberError && !fieldError.isEmpty()) {
            EXPECT_FALSE(form->numberField()->visibleRegion().isEmpty());
        }
        const bool passes = c.ageError.isEmpty() && c.numberError.isEmpty() && c.emailError.isEmpty() && c.toast.isEmpty();
        EXPECT_EQ(inserts().size(), insertsBefore + (passes ? 1 : 0));
        // A refused save leaves the result unset, since the form is still open; cancelling it
        // below turns the result into false.
        EXPECT_EQ(result, passes ? std::optional(true) : std::nullopt);
        if (passes) {
            EXPECT_TRUE(form.isNull() || !form->isVisible()) << "a saved form closes";
            continue;
        }
        ASSERT_FALSE(form.isNull());
        // No error and an empty error are treated alike here, to match the empty strings in the
        // table.
        EXPECT_EQ(form->ageField()->error().value_or(QString()), c.ageError);
        EXPECT_EQ(form->numberField()->error().value_or(QString()), c.numberError);
        EXPECT_EQ(form->emailField()->error().value_or(QString()), c.emailError);
        form->cancelButton()->click();
        settleLoads();
        EXPECT_EQ(result, std::optional(false));
    }
}

TEST_F(BookingFormTest, ANewBookingIsWrittenAsTheBackendStoresItAndCarriesItsLead) {
    BookingPrefill prefill{.leadId = QStringLiteral("lead-7"),
                           .contactId = QStringLiteral("c-ann"),
                           .name = QStringLiteral("Ann Lee"),
                           .number = QStringLiteral("2125550188"),
                           .email = QStringLiteral(" ann@example.com "),
                           .categoryId = QStringLiteral("cat-resorts"),
                           .leadsSource = QStringLiteral("Old list")};
    // The leads page opens the form through its seam, with the lead's values.
    const BookingFormOpener opener = container->read(bookingFormOpenerProvider);
    ASSERT_TRUE(opener);
    // The opener needs a parent widget on screen, so a plain window stands in for the leads page.
    show(new QWidget, 1280, 820);
    std::optional<bool> saved;
    // Everything is passed as a parameter, not captured: parameters are kept in the coroutine's
    // frame, while captures would vanish with the temporary lambda at the end of this statement.
    // The task is held in `opening` while the form is up, and `saved` receives the answer when it
    // closes.
    QCoro::Task<> opening = [](std::optional<bool>* saved, BookingFormOpener opener, QWidget* parent,
                               BookingPrefill prefill) -> QCoro::Task<> {
        *saved = co_await opener(parent, prefill);
    }(&saved, opener, shownScreen(), prefill);
    BookingFormDialog* form = shownForm();
    ASSERT_NE(form, nullptr);
    settleLoads();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("New Booking"));
    EXPECT_EQ(form->categoryField()->chosen(), std::optional(QStringLiteral("cat-resorts")));
    EXPECT_EQ(form->numberField()->helper(), QStringLiteral("Will be saved as +12125550188"));
    // A source that is no batch's stays chosen, first after "None".
    EXPECT_EQ(dropdownTexts(form->leadsSourceChoice()),
              QStringList({"None", "Old list", "Fall list", "March list"}));
    EXPECT_EQ(form->leadsSourceChoice()->combo()->currentText(), QStringLiteral("Old list"));

    // An empty age and the blank remarks below must be stored as null, not as empty strings, and "
    // lt " without its spaces.
    form->ageField()->setText(QStringLiteral(""));
    form->ltTypeField()->setText(QStringLiteral(" lt "));
    choose(form->civilStatusChoice(), 2);
    form->schedule()->setDate(QDate(2026, 3, 5));
    form->schedule()->setTime(QTime(21, 5));
    form->schedule()->timezoneChoice()->setValue(QStringLiteral("EST"));
    form->remarksEditor()->setPlainText(QStringLiteral("  "));
    save(form);

    ASSERT_EQ(inserts().size(), 1u);
    // The whole row is compared, so an extra key fails as well as a wrong value. The number is
    // sent as entered, although the helper shows +12125550188. The country stays null even though
    // contact c-ann has "PH": a prefilled form takes the values it is handed and does not look up
    // the contact. The time gains its seconds, from 21:05 to "21:05:00".
    EXPECT_EQ(inserts()[0].dump(),
              Json({{"category_id", "cat-resorts"},
                    {"name", "Ann Lee"},
                    {"age", nullptr},
                    {"lt_type", "lt"},
                    {"country", nullptr},
                    {"civil_status", "Married"},
                    {"number", "2125550188"},
                    {"number_note", nullptr},
                    {"email", "ann@example.com"},
                    {"schedule_date", "2026-03-05"},
                    {"schedule_time", "21:05:00"},
                    {"timezone", "EST"},
                    {"leads_source", "Old list"},
                    {"dialer", nullptr},
                    {"remarks", nullptr},
                    {"lead_id", "lead-7"},
                    {"contact_id", "c-ann"},
                    {"agent_id", kOwnId.toStdString()}})
                  .dump());
    // The caller who awaited the opener gets true once the row is written.
    EXPECT_EQ(saved, std::optional(true));
    EXPECT_EQ(shownForm(), nullptr);

    // Opened from the booking page, the form sends neither the lead nor the contact.
    BookingFormDialog* plain = openForm(std::nullopt, QStringLiteral("cat-aloha"));
    ASSERT_NE(plain, nullptr);
    fillValid(plain);
    save(plain);
    ASSERT_EQ(inserts().size(), 2u);
    EXPECT_FALSE(inserts()[1].contains("lead_id"));
    EXPECT_FALSE(inserts()[1].contains("contact_id"));
    EXPECT_EQ(inserts()[1]["category_id"], "cat-aloha");
}

TEST_F(BookingFormTest, ThePickedTimeReadsInUsEnglishWhateverTheMachinesLanguage) {
    const QLocale before;
    // Set before the form is opened, so that both building the form and writing the time run under
    // the German locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QPointer<BookingFormDialog> form = openForm(std::nullopt, std::nullopt);
    ASSERT_FALSE(form.isNull());
    form->schedule()->setTime(QTime(21, 5));
    // The text is copied and the default locale put back before the check, so a failed expectation
    // does not leave later tests in German.
    const QString shown = form->schedule()->timeButton()->text();
    QLocale::setDefault(before);
    // A German 24-hour time would read 21:05. The two ends are checked separately, which leaves
    // open which kind of space stands before "PM".
    EXPECT_TRUE(shown.contains(QStringLiteral("9:05")) && shown.endsWith(QStringLiteral("PM"))) << shown.toStdString();
}

TEST_F(BookingFormTest, AFailedSaveKeepsTheFormOpenWithWhatWasTyped) {
    // The backend refuses the insert, so the failure comes after the form's own checks have
    // passed.
    insertsFail = true;
    BookingFormDialog* form = openForm(std::nullopt, QStringLiteral("cat-aloha"));
    ASSERT_NE(form, nullptr);
    fillValid(form);
    save(form);
    EXPECT_EQ(toastText(), QStringLiteral("This booking is locked. Request an edit first."));
    EXPECT_EQ(shownForm(), form);
    // The saving state must be cleared after a failure, or the user could neither try again nor
    // cancel.
    EXPECT_FALSE(form->isSaving());
    EXPECT_TRUE(form->cancelButton()->isEnabled());
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Ann Lee"));
    // The form has not been answered yet, so whoever opened it is still waiting.
    EXPECT_FALSE(result.has_value());
}

TEST_F(BookingFormTest, APasteFillsWhatItReadsAndNamesWhatItCouldNotPlace) {
    BookingFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->pasteBox(), nullptr);
    EXPECT_TRUE(form->pasteBox()->isOpen());
    // Two values are set beforehand to show what a paste leaves alone: the block has a status that
    // is not among the choices, and no dialer at all.
    form->civilStatusChoice()->setValue(QStringLiteral("Widowed"));
    form->dialerField()->setText(QStringLiteral("MC"));
    // One line can fill several fields. "56 / LT / US" is split at the slashes into age, type and
    // country, and the number line into the number and its note. The schedule line gives a date, a
    // time and a time zone. The first line has no label and is matched against the category names.
    // Line ends and padding are mixed on purpose.
    form->pasteBox()->editor()->setPlainText(QStringLiteral("aloha\r\n"
                                                            "NAME:      corwin halvey\n"
                                                            "AGE:       56 / LT / US\n"
                                                            "NUMBER:    2125550142  safe cl\n"
                                                            "call after lunch\n"
                                                            "STATUS:    separated\n"
                                                            "SCHEDULE:  tom august 1 // 1:30pm PST\n"
                                                            "LEADS:     Fall list\n"
                                                            "wife answers\n"));
    form->pasteBox()->fillButton()->click();
    settle();

    // The pasted name was in lower case, so the form capitalises each word.
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Corwin Halvey"));
    EXPECT_EQ(form->ageField()->text(), QStringLiteral("56"));
    EXPECT_EQ(form->ltTypeField()->text(), QStringLiteral("LT"));
    EXPECT_EQ(form->countryField()->text(), QStringLiteral("US"));
    EXPECT_EQ(form->numberField()->text(), QStringLiteral("2125550142"));
    EXPECT_EQ(form->numberNoteField()->text(), QStringLiteral("safe cl"));
    EXPECT_EQ(form->dialerField()->text(), QStringLiteral("MC")) << "a value the block lacks stays";
    EXPECT_EQ(form->civilStatusChoice()->value(), std::optional(QStringLiteral("Widowed")))
        << "a status outside the choices changes nothing";
    // The block names no year; 1 August is placed in 2026. "1:30pm" becomes 13:30.
    EXPECT_EQ(form->schedule()->date(), std::optional(QDate(2026, 8, 1)));
    EXPECT_EQ(form->schedule()->time(), std::optional(QTime(13, 30)));
    EXPECT_EQ(form->schedule()->timezone(), QStringLiteral("PST"));
    EXPECT_EQ(form->leadsSourceChoice()->value(), std::optional(QStringLiteral("Fall list")));
    EXPECT_EQ(form->categoryField()->chosen(), std::optional(QStringLiteral("cat-aloha")))
        << "the active category of that name, not the inactive one";
    // Seven fits the name, age, type, country, number, schedule and lead source, with the category
    // and the number note not counted. The refused status does not count as filled.
    EXPECT_EQ(form->pasteBox()->message(), QStringLiteral("Filled 7 of 10 fields. Check them before submitting."));
    ASSERT_NE(form->pasteBox()->unplacedNote(), nullptr);
    EXPECT_TRUE(labelTexts(form->pasteBox()->unplacedNote())
                    .contains(QStringLiteral("Could not place: call after lunch / wife answers. Check the fields below.")));
    saveUiShot(form, kShots, QStringLiteral("form_new_with_paste"));
    // The theme is applied to the whole application, so light is put back after the picture for
    // the checks and tests that follow.
    AppTheme::dark().applyTo(*qApp);
    settle();
    saveUiShot(form, kShots, QStringLiteral("form_new_with_paste_dark"));
    AppTheme::light().applyTo(*qApp);
    settle();

    // A second block without a schedule keeps the day and time, and its clean result drops the note.
    form->pasteBox()->editor()->setPlainText(QStringLiteral("NAME: ann lee\nEMAIL: Ann <ann@example.com>"));
    form->pasteBox()->fillButton()->click();
    settle();
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(form->emailField()->text(), QStringLiteral("ann@example.com"));
    EXPECT_EQ(form->schedule()->date(), std::optional(QDate(2026, 8, 1)));
    EXPECT_EQ(form->schedule()->time(), std::optional(QTime(13, 30)));
    // The note belongs to the latest paste alone. Everything in the second block found a field, so
    // no note is left.
    EXPECT_EQ(form->pasteBox()->unplacedNote(), nullptr);
    EXPECT_EQ(form->pasteBox()->message(), QStringLiteral("Filled 2 of 10 fields. Check them before submitting."));

    // The title works as a switch; the box was open until now.
    form->pasteBox()->titleButton()->click();
    EXPECT_FALSE(form->pasteBox()->isOpen());
}

// A pasted number that is no valid number is never turned into one: the field holds the text as
// pasted, says so at once, offers no "Will be saved as", and the form cannot be saved.
TEST_F(BookingFormTest, APastedNumberThatIsNoNumberIsAnErrorUnderTheField) {
    BookingFormDialog* form = openForm(std::nullopt, QStringLiteral("cat-resorts"));
    ASSERT_NE(form, nullptr);
    // The letter O stands where zeros would be. A number followed by a note is normally split in
    // two, but here no valid number can be read, so the whole text has to stay together.
    form->pasteBox()->editor()->setPlainText(QStringLiteral("NAME: ann lee\nNUMBER: 212555O1O1abc safe cl\n"
                                                            "EMAIL: ann@example.com\nSCHEDULE: 8/1 9am PST"));
    form->pasteBox()->fillButton()->click();
    settle();
    EXPECT_EQ(form->numberField()->text(), QStringLiteral("212555O1O1abc safe cl"));
    // The trailing "safe cl" is not split off into the note while the number itself cannot be
    // read.
    EXPECT_EQ(form->numberNoteField()->text(), QString());
    // The error is there before any attempt to save.
    EXPECT_EQ(form->numberField()->error(), std::optional(QStringLiteral("Not a dialable number")));
    EXPECT_EQ(form->numberField()->helper(), QString());
    saveUiShot(form, kShots, QStringLiteral("form_new_with_undialable_paste"));

    const std::size_t insertsBefore = inserts().size();
    save(form);
    // The rest of the block is valid and a category is chosen, so the number is what stops the
    // save.
    EXPECT_EQ(inserts().size(), insertsBefore);
    EXPECT_EQ(form->numberField()->error(), std::optional(QStringLiteral("Not a dialable number")));

    // Typing a number mends it: the error goes and the stored form shows.
    form->numberField()->setText(QStringLiteral("(212) 555-0101"));
    EXPECT_EQ(form->numberField()->error(), std::nullopt);
    EXPECT_EQ(form->numberField()->helper(), QStringLiteral("Will be saved as +12125550101"));
}

TEST_F(BookingFormTest, ThePasteBoxIconsFollowTheThemeWhileTheFormIsOpen) {
    BookingFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    BookingFormPasteBox* box = form->pasteBox();
    ASSERT_NE(box, nullptr);
    // The colour of a button's icon: its first fully opaque pixel.
    const auto ink = [](const QToolButton* button) {
        const QImage icon = button->icon().pixmap(QSize(24, 24)).toImage();
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                // Pixels at the edge of a stroke are blended with transparency, so only one with
                // full alpha gives the true colour.
                if (icon.pixelColor(x, y).alpha() == 255) {
                    return icon.pixelColor(x, y).rgb();
                }
            }
        }
        // Fully transparent black, which cannot equal a theme colour because QColor::rgb always
        // has full alpha. An empty icon therefore fails the comparison.
        return QRgb(0);
    };
    const QRgb lightText = AppTheme::light().palette().color(QPalette::WindowText).rgb();
    const QRgb darkText = AppTheme::dark().palette().color(QPalette::WindowText).rgb();
    // If both themes had the same text colour, the checks below would pass without any icon being
    // redrawn.
    ASSERT_NE(lightText, darkText);
    EXPECT_EQ(ink(box->titleButton()), lightText);
    EXPECT_EQ(ink(box->arrowButton()), lightText);

    AppTheme::dark().applyTo(*qApp);
    settle();
    EXPECT_EQ(ink(box->titleButton()), darkText);
    EXPECT_EQ(ink(box->arrowButton()), darkText);
    // Closing the box may give the arrow another picture, which has to be drawn in the present
    // theme too.
    box->titleButton()->click();
    EXPECT_FALSE(box->isOpen());
    EXPECT_EQ(ink(box->arrowButton()), darkText) << "the closed box's arrow keeps the theme's colour";

    // Switching back tests the other direction and leaves the application in the light theme.
    AppTheme::light().applyTo(*qApp);
    settle();
    EXPECT_EQ(ink(box->titleButton()), lightText);
    EXPECT_EQ(ink(box->arrowButton()), lightText);
}

TEST_F(BookingFormTest, PickedDateAndTimeFollowTheThemeWhileTheFormIsOpen) {
    BookingFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    // Both values are set because the test is about the text of a picked date and time, not of an
    // empty button.
    form->schedule()->setDate(QDate(2026, 3, 5));
    form->schedule()->setTime(QTime(21, 5));
    // Whether the button's drawn text has pixels of the given colour.
    const auto drawsIn = [](QPushButton* button, QColor colour) {
        // The button is drawn into an image, so this tests the colour on screen and not just the
        // palette.
        const QImage shot = button->grab().toImage();
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // The differences of the three channels are added up and must stay below 24, since
                // smoothed text rarely has the exact colour. Seven off in each channel makes 21
                // and passes; eight in each makes 24 and does not.
                if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green()) +
                        qAbs(pixel.blue() - colour.blue()) <
                    24) {
                    return true;
                }
            }
        }
        return false;
    };
    // Read from the theme itself before it is applied, so the expected colour does not depend on
    // the button.
    const QColor darkText = AppTheme::dark().palette().color(QPalette::Text);
    AppTheme::dark().applyTo(*qApp);
    settle();
    for (QPushButton* button : {form->schedule()->dateButton(), form->schedule()->timeButton()}) {
        EXPECT_TRUE(drawsIn(button, darkText)) << button->text().toStdString();
    }
    AppTheme::light().applyTo(*qApp);
    settle();
    EXPECT_TRUE(drawsIn(form->schedule()->dateButton(), AppTheme::light().palette().color(QPalette::Text)));
}

TEST_F(BookingFormTest, PickedContactsFillOnlyEmptyFieldsAndOnlyTheLatestLookupSetsTheSource) {
    // The sources the backend gives for each contact. They differ, so the value in the form tells
    // whose answer was used.
    sourceOfContact = {{QStringLiteral("c-ann"), QStringLiteral("March list")},
                       {QStringLiteral("c-bo"), QStringLiteral("Fall list")}};
    BookingFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(dropdownTexts(form->civilStatusChoice()).startsWith(QStringLiteral("--")));

    // Ann's lookup is slow, Bo's fast: Ann's answer comes last and must not win.
    transport->clock = &clock;
    // The delay applies to requests sent from now on, so Ann's lookup waits 2000 ms and keeps that
    // after the value is lowered for Bo's.
    transport->latency = std::chrono::milliseconds(2000);
    pickContact(form, QStringLiteral("ann"), QStringLiteral("Ann Lee  --  Lee Travel"));
    transport->latency = std::chrono::milliseconds(100);
    pickContact(form, QStringLiteral("gra"), QStringLiteral("Bo Grant"));

    // The name is replaced by each pick, since picking is done in that field. The number, e-mail
    // and country were filled from Ann and are no longer empty, so Bo's values are left out.
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Bo Grant"));
    EXPECT_EQ(form->numberField()->text(), QStringLiteral("2125550188")) << "Ann has no primary phone: her mobile";
    EXPECT_EQ(form->emailField()->text(), QStringLiteral("ann@example.com")) << "not overwritten by the second pick";
    EXPECT_EQ(form->countryField()->text(), QStringLiteral("PH"));

    // Bo's answer is due after 100 ms. The next step brings the clock to 2100 ms, past the 2000 ms
    // of Ann's answer.
    clock.advance(std::chrono::milliseconds(100));
    settleLoads();
    EXPECT_EQ(form->leadsSourceChoice()->value(), std::optional(QStringLiteral("Fall list")));
    clock.advance(std::chrono::milliseconds(2000));
    settleLoads();
    // Ann's late answer has arrived by now and must be dropped, because a newer pick has been
    // made.
    EXPECT_EQ(form->leadsSourceChoice()->value(), std::optional(QStringLiteral("Fall list")));
    // Both lookups were sent, so the older one was ignored on arrival and not simply left out.
    EXPECT_EQ(procedureCalls(), QStringList({"lead_source_for_contact", "lead_source_for_contact"}));
}

TEST_F(BookingFormTest, EditingAReturnedBookingSavesThenHandsItBack) {
    // The update will succeed and the hand-back after it fail, which leaves the save half done.
    resubmitsFail = true;
    const Booking returned = storedBooking(QStringLiteral("returned"));
    BookingFormDialog* form = openForm(returned);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit booking BK-2026-00184"));
    // Pasting is offered for new bookings; an edit starts from stored values.
    EXPECT_EQ(form->pasteBox(), nullptr);
    ASSERT_NE(form->returnNote(), nullptr);
    EXPECT_TRUE(labelTexts(form->returnNote()).contains(QStringLiteral("Returned by an admin: Wrong number, check it")));
    EXPECT_TRUE(buttonTexts(form).contains(QStringLiteral("Save changes")));
    // Stored values outside today's choices stay chosen.
    EXPECT_EQ(form->civilStatusChoice()->combo()->currentText(), QStringLiteral("Separated"));
    EXPECT_EQ(form->schedule()->timezoneChoice()->combo()->currentText(), QStringLiteral("HST"));
    // Month first, without leading zeros: 3 November 2025.
    EXPECT_EQ(form->schedule()->dateButton()->text(), QStringLiteral("11/3/2025"));
    saveUiShot(form, kShots, QStringLiteral("form_edit_returned"));
    // The booking's day lies months back: the picker still offers it, and a year ahead.
    form->schedule()->dateButton()->click();
    DatePickerDialog* picker = nullptr;
    // The picker is a window of its own and may appear a little after the click, so the open
    // windows are searched until one is visible.
    waitFor([&picker] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<DatePickerDialog*>(widget); dialog && dialog->isVisible()) {
                picker = dialog;
            }
        }
        return picker != nullptr;
    });
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2025, 11, 3));
    // The earliest day is the booking's own, since it lies before today. The latest is counted
    // from the test clock's today, not from the booking's day.
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2025, 11, 3));
    EXPECT_EQ(picker->calendar()->maximumDate(), clock.now().toLocalTime().date().addDays(365));
    // Another day is picked to show that the choice reaches the form. The old day is then set
    // again, as the update below is expected to carry 2025-11-03.
    picker->calendar()->setSelectedDate(QDate(2025, 11, 4));
    picker->actionButton()->click();
    settleLoads();
    EXPECT_EQ(form->schedule()->date(), std::optional(QDate(2025, 11, 4)));
    form->schedule()->setDate(QDate(2025, 11, 3));

    form->numberField()->setText(QStringLiteral("2125550143"));
    save(form);
    ASSERT_EQ(updates().size(), 1u);
    // Values that are no longer offered as choices are written back unchanged, so editing the
    // number does not lose them.
    EXPECT_EQ(updates()[0]["civil_status"], "Separated");
    EXPECT_EQ(updates()[0]["timezone"], "HST");
    EXPECT_EQ(updates()[0]["schedule_date"], "2025-11-03");
    EXPECT_EQ(updates()[0]["schedule_time"], "14:30:00");
    EXPECT_EQ(updates()[0]["number"], "2125550143");
    // An edit does not touch the link to the lead.
    EXPECT_FALSE(updates()[0].contains("lead_id"));
    EXPECT_EQ(procedureCalls(), QStringList({"resubmit_booking"}));
    // The update is stored, the hand-back failed: the form stays, and saving again retries both.
    EXPECT_EQ(shownForm(), form);
    EXPECT_EQ(toastText(), QStringLiteral("This booking is locked. Request an edit first."));
    resubmitsFail = false;
    save(form);
    // The second save writes the row again before the hand-back, although the first update had
    // been stored. Both totals are therefore 2.
    EXPECT_EQ(updates().size(), 2u);
    EXPECT_EQ(procedureCalls(), QStringList({"resubmit_booking", "resubmit_booking"}));
    EXPECT_EQ(result, std::optional(true));
}

TEST_F(BookingFormTest, OnlyAReturnedOrUnlockedBookingIsHandedBackAfterAnEdit) {
    struct Case {
        QString stage;
        bool editRequested;
        bool handsBack;
    };
    // A booking is handed back when it was returned or when its edit was unlocked. The calling
    // case has the flag and is handed back although it was not returned; the pending one has
    // neither.
    for (const Case& c : std::vector<Case>{{"pending", false, false}, {"calling", true, true}, {"returned", false, true}}) {
        SCOPED_TRACE(c.stage.toStdString());
        // The list of calls grows over the rounds, so each round looks at the difference.
        const qsizetype before = procedureCalls().size();
        BookingFormDialog* form = openForm(storedBooking(c.stage, c.editRequested));
        ASSERT_NE(form, nullptr);
        // The note belongs to the returned stage; an unlocked booking is handed back without
        // showing one.
        EXPECT_EQ(form->returnNote() != nullptr, c.stage == QStringLiteral("returned"));
        // Nothing was changed in the form. Saving still succeeds, and the hand-back does not
        // depend on a difference.
        save(form);
        EXPECT_EQ(result, std::optional(true));
        EXPECT_EQ(procedureCalls().size() - before, c.handsBack ? 1 : 0);
    }
}

TEST_F(BookingFormTest, CategoriesShowTheActiveOnesAndTheChosenOneAndTheirFailure) {
    BookingFormDialog* chosenInactive = openForm(std::nullopt, QStringLiteral("cat-old-aloha"));
    ASSERT_NE(chosenInactive, nullptr);
    // The chosen category is listed although it is inactive, and is marked so. Its name differs
    // from the active one in letter case alone, so the mark is what tells the user which is which.
    EXPECT_EQ(dropdownTexts(chosenInactive->categoryField()->dropdown()),
              QStringList({"Aloha", "ALOHA  (inactive)", "Resorts"}));
    EXPECT_EQ(chosenInactive->categoryField()->dropdown()->combo()->currentText(), QStringLiteral("ALOHA  (inactive)"));
    QComboBox* categories = chosenInactive->categoryField()->dropdown()->combo();
    categories->showPopup();
    settle();
    saveUiShot(categories->view(), kShots, QStringLiteral("form_category_list"));
    categories->hidePopup();
    // Index 2 is "Resorts" in the list checked above.
    choose(chosenInactive->categoryField()->dropdown(), 2);
    EXPECT_EQ(chosenInactive->categoryField()->chosen(), std::optional(QStringLiteral("cat-resorts")));
    chosenInactive->cancelButton()->click();
    settleLoads();

    // The switch comes before the invalidation: the categories have already been loaded, and only
    // a fresh read can meet the failure.
    categoriesFail = true;
    container->invalidate(bookingCategoriesProvider);
    BookingFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->categoryField()->failureNote()->isVisible());
    fillValid(form);
    save(form);
    // Without a list there is nothing to pick from, so the save is refused by the ordinary
    // category check and no row is sent.
    EXPECT_EQ(toastText(), QStringLiteral("Pick a category for this booking."));
    EXPECT_TRUE(inserts().empty());
}

TEST_F(BookingFormTest, BelowSevenHundredEightyTheFormNarrowsAndStacksItsLines) {
    // The two widths lie on either side of the limit: 779 is the last narrow one, 780 the first
    // wide one.
    for (const int width : {779, 780}) {
        SCOPED_TRACE(width);
        BookingFormDialog* form = openForm(std::nullopt, std::nullopt, std::nullopt, width);
        ASSERT_NE(form, nullptr);
        const bool narrow = width < 780;
        // A narrow form takes 92 percent of the window, rounded down: 779 gives 716.68, so 716.
        // From 780 on it has a fixed width of 720.
        EXPECT_EQ(form->width(), narrow ? int(width * 0.92) : 720);
        for (BookingFormRow* row : form->rows()) {
            EXPECT_EQ(row->isStacked(), narrow);
        }
        if (narrow) {
            saveUiShot(form, kShots, QStringLiteral("form_new_narrow"));
        }
        // The form follows the window as it is resized.
        resizeWindow(narrow ? 1000 : 700, 820);
        settle();
        // Each round crosses the limit in the other direction: the window of 779 grew to 1000 and
        // its rows go side by side, while the one of 780 shrank to 700 and its rows are stacked.
        EXPECT_EQ(form->rows().first()->isStacked(), !narrow);
        form->cancelButton()->click();
        settleLoads();
    }
}

}  // namespace
}  // namespace zelmo::test
