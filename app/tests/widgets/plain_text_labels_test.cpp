#include "widget_fixture.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/call_blocked_dialog.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/form_scaffold_dialog.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"

#include <QLabel>

#include <functional>
#include <memory>

using namespace zelmo;

namespace {

const QString kMarkup = QStringLiteral("<b>x</b>");

using PlainTextLabelsTest = test::WidgetFixture;

// Every label of the kit that shows text it is given shows it as written: a name like "<b>x</b>"
// must not turn bold, and a link in it must not become live.
TEST_F(PlainTextLabelsTest, GivenTextIsNeverReadAsMarkup) {
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } cases[] = {
        {"AppPill", [] { return new AppPill(kMarkup, AppColors::info()); }},
        {"EmptyState", [] { return new EmptyState(AppIcons::icon(AppIcons::Glyph::inbox), kMarkup, kMarkup); }},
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
             field->validate();
             return field;
         }},
        {"ConfirmDialog", [] { return new ConfirmDialog(kMarkup, kMarkup, QStringLiteral("OK")); }},
        {"CallBlockedDialog", [] { return new CallBlockedDialog(kMarkup, kMarkup, QStringLiteral("Retry")); }},
        {"FormScaffoldDialog", [] { return new FormScaffoldDialog(kMarkup, QStringLiteral("Save")); }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QWidget> widget(c.make());
        int shown = 0;
        for (QLabel* label : widget->findChildren<QLabel*>()) {
            if (label->text().contains(kMarkup)) {
                ++shown;
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.name << ": " << label->text().toStdString();
            }
        }
        if (auto* self = qobject_cast<QLabel*>(widget.get())) {
            ++shown;
            EXPECT_EQ(self->textFormat(), Qt::PlainText) << c.name;
        }
        EXPECT_GT(shown, 0) << c.name << " shows the text somewhere";
    }
}

}  // namespace
