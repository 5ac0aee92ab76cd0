/*
 * Gives widgets a string that holds markup and checks that Qt will paint it letter for letter. The
 * first test builds a table of widgets one after another, searches them for labels holding the
 * string and requires the plain text format of those labels. The second handles a tooltip, which
 * has no text format to ask for, so the tip is rendered as Qt would read it and the visible result
 * is compared. Both rely on the same sample string, so finding it proves that the given text
 * reached the screen.
 */
#include "widget_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/auth/domain/profile.h"
#include "features/auth/presentation/widgets/account_summary.h"
#include "features/auth/presentation/widgets/form_dialog.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/call_blocked_dialog.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/form_scaffold_dialog.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/shell/profile_avatar.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "shell/user_footer.h"

#include <QLabel>
#include <QTextDocument>

#include <functional>
#include <memory>

using namespace zelmo;

namespace {

// The tag makes Qt::mightBeRichText() true, so a label left on Qt's automatic format would read
// this as HTML and paint just "x".
const QString kMarkup = QStringLiteral("<b>x</b>");

// Name and email both carry the markup, so a widget that shows either of them is put to the test.
Profile markupProfile() {
    return Profile::fromMap(
        {{"id", "user-1"}, {"full_name", kMarkup.toStdString()}, {"email", kMarkup.toStdString()}, {"role", "agent"}});
}

using PlainTextLabelsTest = test::WidgetFixture;

// Every label of the kit, and of the screens built on it, that shows text it is given shows it as written: a name like "<b>x</b>"
// must not turn bold, and a link in it must not become live.
TEST_F(PlainTextLabelsTest, GivenTextIsNeverReadAsMarkup) {
    // The table holds factories, not widgets: the loop builds one widget at a time and owns it
    // through a unique_ptr, so it is gone before the next one is made.
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } cases[] = {
        {"AppPill", [] { return new AppPill(kMarkup, AppColors::info()); }},
        {"EmptyState", [] { return new EmptyState(MaterialIcons::icon(u"inbox"), kMarkup, kMarkup); }},
        {"InfoNote", [] { return new InfoNote(kMarkup); }},
        {"PageHeader", [] { return new PageHeader(kMarkup, kMarkup); }},
        {"SectionCard", [] { return new SectionCard(new QWidget, {}, kMarkup); }},
        {"StatCard", [] { return new StatCard(kMarkup, kMarkup, {}, AppColors::info(), kMarkup); }},
        {"ElidedLabel", [] { return new ElidedLabel(kMarkup, 2); }},
        {"SwitchRow", [] { return new SwitchRow(kMarkup, kMarkup); }},
        {"AppDropdown", [] { return new AppDropdown(kMarkup); }},
        {"TextField",
         [] {
             auto* field = new TextField({.label = kMarkup, .hint = QString(), .leadingIcon = QIcon(), .hidden = false,
                                         .check = [](const QString&) { return std::optional(kMarkup); }});
             // The check above answers any input with the markup as its message, so validating
             // gives the field an error text before its labels are collected.
             field->validate();
             return field;
         }},
        {"ConfirmDialog", [] { return new ConfirmDialog(kMarkup, kMarkup, QStringLiteral("OK")); }},
        {"CallBlockedDialog", [] { return new CallBlockedDialog(kMarkup, kMarkup, QStringLiteral("Retry")); }},
        {"FormScaffoldDialog", [] { return new FormScaffoldDialog(kMarkup, QStringLiteral("Save")); }},
        {"ToastBar", [] { return new ToastBar(ToastKind::error, kMarkup); }},
        {"FormDialog", [] { return new FormDialog(kMarkup, 400); }},
        {"AccountSummary",
         [] {
             auto* summary = new AccountSummary;
             summary->setProfile(markupProfile());
             return summary;
         }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QWidget> widget(c.make());
        int shown = 0;
        for (QLabel* label : widget->findChildren<QLabel*>()) {
            // A part match is enough, so a label that puts other words around the given text is
            // still held to the rule.
            if (label->text().contains(kMarkup)) {
                ++shown;
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.name << ": " << label->text().toStdString();
            }
        }
        // findChildren() leaves out the widget it is called on, so a widget that is itself a
        // QLabel has to be examined here.
        if (auto* self = qobject_cast<QLabel*>(widget.get())) {
            ++shown;
            EXPECT_EQ(self->textFormat(), Qt::PlainText) << c.name;
        }
        // Without this count a widget that dropped the text, or altered it, could pass with no
        // label examined.
        EXPECT_GT(shown, 0) << c.name << " shows the text somewhere";
    }
}

// A tooltip reads markup as a label does; the collapsed sidebar's avatar shows the user's name as written.
TEST_F(PlainTextLabelsTest, TheFooterAvatarsTooltipShowsTheNameAsWritten) {
    UserFooter footer(markupProfile(), true);
    auto* avatar = footer.findChild<ProfileAvatar*>();
    ASSERT_NE(avatar, nullptr);
    const QString tip = avatar->toolTip();
    QTextDocument shown;
    // Qt's tooltips choose between HTML and plain text by this same test. A raw "<b>x</b>" would
    // take the HTML branch and come out as "x", failing the comparison; a tip whose angle brackets
    // are escaped inside HTML comes out as the original name.
    if (Qt::mightBeRichText(tip)) {
        shown.setHtml(tip);
    } else {
        shown.setPlainText(tip);
    }
    EXPECT_EQ(shown.toPlainText(), kMarkup);
}

}  // namespace
