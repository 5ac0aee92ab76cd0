/*
 * Runs the booking categories screen against faked backend rows and checks both what it shows and
 * what it sends. A test sets up the rows, opens the screen, clicks real widgets, then settles or
 * waits for a condition before it reads toasts, dialogs and recorded requests. The rows have to be
 * in place before openCategories(), because that is what loads them. Usage counts are not part of
 * a category: they come from a separate read of the bookings, which can fail on its own.
 */
#include "booking_ui_fixture.h"

#include "core/theme/theme_colors.h"
#include "features/booking/application/booking_categories_providers.h"
#include "features/booking/presentation/booking_categories_screen.h"
#include "features/booking/presentation/booking_category_dialog.h"
#include "features/booking/presentation/booking_category_swatches.h"
#include "features/booking/presentation/booking_category_tile.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/text_field.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace zelmo;

namespace {

// Apart from the id, these are the fields a save sends back; on a PATCH or DELETE the id travels
// in the query instead.
Json categoryRow(const char* id, const char* name, const char* color, bool active, int sortOrder) {
    return {{"id", id}, {"name", name}, {"color", color}, {"is_active", active}, {"sort_order", sortOrder}};
}

// The id and the category are enough for counting, so the rest of a booking is left out.
Json usageRow(const char* id, const char* category) { return {{"id", id}, {"category_id", category}}; }

class BookingCategoriesTest : public test::BookingUiFixture {
protected:
    // The tests lean on how these rows differ: c1 has three bookings, c2 has one, is inactive and
    // has a colour no swatch offers, and c3 has none and so may be deleted.
    BookingCategoriesTest() {
        signIn(AppRole::superAdmin);
        categoryRows = Json::array({categoryRow("c1", "ALOHA", "#0F6CBD", true, 20),
                                    categoryRow("c2", "HAWAII", "#123456", false, 10),
                                    categoryRow("c3", "CRUISES", "#15803D", true, 0)});
        // The usage counts come from these bookings.
        bookingRows = Json::array({usageRow("b1", "c1"), usageRow("b2", "c1"), usageRow("b3", "c1"), usageRow("b4", "c2")});
    }

    // Gives null while no tile carries the id. Tests look a tile up again at each use rather than
    // keep the pointer across a reload.
    BookingCategoryTile* tile(const QString& id) const {
        for (BookingCategoryTile* shown : categories->tiles()) {
            if (shown->category().id == id) {
                return shown;
            }
        }
        return nullptr;
    }

    // Null when no such dialog is open, which is also how a test sees that a save has closed it.
    BookingCategoryDialog* dialog() const { return openDialog<BookingCategoryDialog>(); }
};

TEST_F(BookingCategoriesTest, TilesShowNameUsageAndState) {
    openCategories();
    // The inactive c2 counts too: deactivating a category does not take it off this screen.
    ASSERT_EQ(categories->tiles().size(), 3u);
    // The usage text has three forms: 3 gives "3 bookings", 1 gives "1 booking" and 0 gives "No
    // bookings yet". The tool tip names what a click would do, not the present state.
    const struct {
        QString id;
        QString usage;
        bool inactive;
        QString toggleTip;
    } cases[] = {
        {"c1", "3 bookings", false, "Deactivate"},
        {"c2", "1 booking", true, "Reactivate"},
        {"c3", "No bookings yet", false, "Deactivate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        BookingCategoryTile* shown = tile(c.id);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->usageLabel()->text(), c.usage);
        // The pill is null for an active category, so one comparison covers both its presence and
        // its absence.
        EXPECT_EQ(shown->inactivePill() != nullptr, c.inactive);
        EXPECT_EQ(shown->toggleButton()->toolTip(), c.toggleTip);
    }
    EXPECT_TRUE(labelTexts(categories).contains(QStringLiteral("Inactive")));
}

TEST_F(BookingCategoriesTest, OnlyAnUnusedCategoryCanBeDeleted) {
    openCategories();
    // In use: a warning, no question, no request.
    tile(QStringLiteral("c1"))->deleteButton()->click();
    settle();
    EXPECT_EQ(toastText(), QStringLiteral("ALOHA is used by 3 booking(s). Deactivate it instead so the history keeps its label."));
    EXPECT_EQ(openDialog<ConfirmDialog>(), nullptr);
    EXPECT_TRUE(categoryWrites("DELETE").empty());

    // Unused: asked first; "Cancel" keeps it, "Delete" removes it.
    tile(QStringLiteral("c3"))->deleteButton()->click();
    settle();
    auto* confirm = openDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Delete CRUISES?"));
    confirm->dismissButton()->click();
    settle();
    EXPECT_TRUE(categoryWrites("DELETE").empty());
    tile(QStringLiteral("c3"))->deleteButton()->click();
    settle();
    openDialog<ConfirmDialog>()->actionButton()->click();
    ASSERT_TRUE(waitFor([this] { return !categoryWrites("DELETE").empty(); }));
    // Only the id filter in the query ties the request to c3.
    EXPECT_TRUE(supabase::test::decodedQuery(categoryWrites("DELETE").front()).contains(QStringLiteral("id=eq.c3")));
    ASSERT_TRUE(waitFor([this] { return toastText() == QStringLiteral("Category deleted."); }));

    // While the usage is unknown every category counts none, so deleting asks straight away; a
    // refusal by the server shows as an error.
    unreachable = {QStringLiteral("/bookings")};
    categoryWritesFail = true;
    // Drops the counts already loaded so that they are read again, now from an unreachable path.
    // Without this the tile would still say "3 bookings" and the delete would be turned down with
    // the warning.
    container->invalidate(booking_categories::categoryUsageProvider);
    // c1 had three bookings before, so this text can appear only once the failed read has reached
    // the tiles. The null check covers a moment without that tile.
    ASSERT_TRUE(waitFor([this] { return tile(QStringLiteral("c1")) && tile(QStringLiteral("c1"))->usageLabel()->text() ==
                                                                          QStringLiteral("No bookings yet"); }));
    tile(QStringLiteral("c1"))->deleteButton()->click();
    settle();
    ASSERT_NE(openDialog<ConfirmDialog>(), nullptr);
    openDialog<ConfirmDialog>()->actionButton()->click();
    // Two, because the delete of c3 from earlier in the test is still on record.
    ASSERT_TRUE(waitFor([this] { return categoryWrites("DELETE").size() == 2; }));
    // The toast of the earlier delete has to be ruled out, or the wait could end on it. The
    // wording of the refusal is left open.
    ASSERT_TRUE(waitFor([this] { return !toastText().isEmpty() && toastText() != QStringLiteral("Category deleted."); }));
}

TEST_F(BookingCategoriesTest, TheDialogChecksTheNameAndSavesWhatWasChosen) {
    openCategories();
    ASSERT_TRUE(press(categories->header(), QStringLiteral("New Category")));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("New Category"));
    EXPECT_EQ(dialog()->saveButton()->text(), QStringLiteral("Create"));
    // Blank names are refused.
    dialog()->nameField()->setText(QStringLiteral("   "));
    dialog()->saveButton()->click();
    settle();
    EXPECT_EQ(dialog()->nameField()->error(), std::optional<QString>(QStringLiteral("A category needs a name.")));
    EXPECT_TRUE(categoryWrites("POST").empty());
    // Three listed: the new one gets 30; the name goes trimmed, with the chosen colour and flag.
    const std::size_t usageReads = sent(QStringLiteral("/bookings")).size();
    dialog()->nameField()->setText(QStringLiteral("  Resorts  "));
    // The swatch at index 4 has to be the one for #6D28D9, expected in the body below, so
    // reordering the swatches breaks this test.
    dialog()->swatches()->swatch(4)->click();
    // A new category starts out active, so a single click switches it off.
    dialog()->activeSwitch()->click();
    dialog()->saveButton()->click();
    ASSERT_TRUE(waitFor([this] { return !categoryWrites("POST").empty(); }));
    const Json body = bodyOf(categoryWrites("POST").front());
    EXPECT_EQ(body["name"], "Resorts");
    EXPECT_EQ(body["color"], "#6D28D9");
    EXPECT_EQ(body["is_active"], false);
    // The sort orders in use are 20, 10 and 0, so 30 lies past the highest.
    EXPECT_EQ(body["sort_order"], 30);
    ASSERT_TRUE(waitFor([this] { return dialog() == nullptr; }));
    // The list loads again after a save, and the usage counts with it.
    EXPECT_TRUE(waitFor([&] { return sent(QStringLiteral("/bookings")).size() > usageReads; }));

    // Editing a colour outside the palette marks no swatch and keeps that colour and the sort order.
    tile(QStringLiteral("c2"))->editButton()->click();
    settle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("Edit HAWAII"));
    EXPECT_EQ(dialog()->saveButton()->text(), QStringLiteral("Save"));
    for (int n = 0; n < int(ThemeColors::categoryChoices().size()); ++n) {
        EXPECT_FALSE(dialog()->swatches()->swatch(n)->isChecked()) << n;
    }
    EXPECT_FALSE(dialog()->activeSwitch()->isChecked());
    // A refused save keeps the dialog open with what was typed.
    categoryWritesFail = true;
    dialog()->saveButton()->click();
    ASSERT_TRUE(waitFor([this] { return !categoryWrites("PATCH").empty() && !toastText().isEmpty(); }));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->nameField()->text(), QStringLiteral("HAWAII"));
    // The busy state has to end after a refusal as well, or the dialog would look as if the save
    // were still running.
    EXPECT_FALSE(dialog()->isSaving());
    const supabase::HttpRequest& patch = categoryWrites("PATCH").front();
    EXPECT_TRUE(supabase::test::decodedQuery(patch).contains(QStringLiteral("id=eq.c2")));
    EXPECT_EQ(bodyOf(patch)["color"], "#123456");
    EXPECT_EQ(bodyOf(patch)["sort_order"], 10);
    dialog()->cancelButton()->click();
    settle();
}

TEST_F(BookingCategoriesTest, TheToggleFlipsTheFlagAndKeepsTheRest) {
    openCategories();
    tile(QStringLiteral("c2"))->toggleButton()->click();
    ASSERT_TRUE(waitFor([this] { return !categoryWrites("PATCH").empty(); }));
    // Comparing the whole body means that a missing or an extra field fails too. For c2 the flag
    // goes from false to true while name, colour and sort order are sent unchanged.
    EXPECT_EQ(bodyOf(categoryWrites("PATCH").front()),
              (Json{{"name", "HAWAII"}, {"color", "#123456"}, {"is_active", true}, {"sort_order", 10}}));
}

TEST_F(BookingCategoriesTest, NoCategoriesOfferTheFirstOne) {
    categoryRows = Json::array();
    openCategories();
    const QStringList texts = labelTexts(categories->content());
    EXPECT_TRUE(texts.contains(QStringLiteral("No categories yet"))) << texts.join(u'|').toStdString();
    // Searches the content only, since the header has a button with the same text.
    ASSERT_TRUE(press(categories->content(), QStringLiteral("New Category")));
    ASSERT_NE(dialog(), nullptr);
    dialog()->nameField()->setText(QStringLiteral("ALOHA"));
    dialog()->saveButton()->click();
    ASSERT_TRUE(waitFor([this] { return !categoryWrites("POST").empty(); }));
    // With nothing listed the numbering starts at 0.
    EXPECT_EQ(bodyOf(categoryWrites("POST").front())["sort_order"], 0);
    // No swatch was clicked, so this is the colour a new category starts with.
    EXPECT_EQ(bodyOf(categoryWrites("POST").front())["color"], "#0F6CBD");
}

}  // namespace
