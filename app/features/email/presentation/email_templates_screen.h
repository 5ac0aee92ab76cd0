#pragma once

#include "features/booking/domain/booking_category.h"
#include "features/email/domain/email_template.h"
#include "features/email/domain/smtp_settings.h"

#include "shared/widgets/shown_result.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QBoxLayout;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class EmailCategoryTile;
class EmailTemplateEditor;
class ReloadFailureLine;

// "/email-templates": the confirmation e-mail of every booking category. The list at the left shows
// how far each category's template is; the editor at the right edits the selected one.
class EmailTemplatesScreen : public QWidget {
    Q_OBJECT
public:
    EmailTemplatesScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // What the body holds now: the placeholder, the failure, the empty state or the list and editor.
    QWidget* content() const { return m_content; }
    // The note about mail that cannot go out, or nothing.
    QWidget* sendingNote() const { return m_note; }
    EmailTemplateEditor* editor() const { return m_editor; }
    // The thin line over the list and editor while reading the categories or templates again failed.
    const ReloadFailureLine* reloadFailureLine() const { return m_failureLine; }
    std::vector<EmailCategoryTile*> tiles() const;

private:
    void showNote();
    void showBody();
    void showReloadFailure();
    void reload();
    QWidget* listAndEditor(const std::vector<BookingCategory>& categories);
    QWidget* categoryList(const std::vector<BookingCategory>& categories);
    // The selected category, or the first when none is selected or the selected one is gone.
    const BookingCategory& shownCategory(const std::vector<BookingCategory>& categories) const;
    void placeListAndEditor();
    std::optional<EmailTemplate> templateOf(const QString& categoryId) const;
    void applyWidth(int windowWidth);

    state::ProviderContainer& m_container;
    state::AsyncValue<std::vector<BookingCategory>> m_categories;
    ShownResult<std::vector<BookingCategory>> m_shownCategories;
    std::vector<EmailTemplate> m_templates;
    ShownResult<std::vector<EmailTemplate>> m_shownTemplates;
    bool m_templatesRead = false;
    // The editor was made before the templates had been read, so it started without its template.
    bool m_editorMissedTemplates = false;
    std::optional<SmtpSettings> m_settings;
    std::optional<QString> m_selected;
    QWidget* m_noteSlot;
    QWidget* m_note = nullptr;
    ReloadFailureLine* m_failureLine;
    QWidget* m_bodySlot;
    QWidget* m_content = nullptr;
    QWidget* m_listSlot = nullptr;
    QWidget* m_list = nullptr;
    QBoxLayout* m_split = nullptr;
    EmailTemplateEditor* m_editor = nullptr;
    bool m_narrow = false;
    state::ProviderSubscription m_categoriesSubscription;
    state::ProviderSubscription m_templatesSubscription;
    state::ProviderSubscription m_settingsSubscription;
    state::ProviderSubscription m_selectionSubscription;
};

}  // namespace zelmo
