/*
 * Builds a page that pairs a list of booking categories with an editor for one category's e-mail
 * template. Four provider subscriptions feed it: each callback stores what it got in a member,
 * then has the body, the note or the failure line drawn from those members. showBody() is the
 * centre: it either swaps the list alone and keeps the living editor, or rebuilds the whole
 * content. A pressed tile only writes the selection provider, and the screen hears of the choice
 * through its own subscription. Window width reaches the layout separately, through
 * placeListAndEditor().
 */
#include "features/email/presentation/email_templates_screen.h"

#include "core/errors/app_failure.h"
#include "features/booking/application/booking_providers.h"
#include "features/email/application/email_providers.h"
#include "features/email/presentation/email_category_tile.h"
#include "features/email/presentation/email_screen_providers.h"
#include "features/email/presentation/email_template_editor.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/padded_skeleton.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/reload_failure_line.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/widget_slot.h"
#include "shared/widgets/window_width_watcher.h"

#include "state/provider_container.h"

#include <QBoxLayout>
#include <QPushButton>

#include <algorithm>

namespace zelmo {
namespace {

constexpr int kSkeletonRows = 8;
constexpr int kSkeletonColumns = 3;
constexpr int kListWidth = 250;
// In a narrow window the list stands above the editor, this tall at most.
constexpr int kStackedListHeight = 180;

// A state that stands in for the list and the editor, in a card of the full width and height.
QWidget* inCard(QWidget* state) { return new SectionCard(state, QMargins(16, 24, 16, 24), std::nullopt, {}, true); }

}  // namespace

EmailTemplatesScreen::EmailTemplatesScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_noteSlot(new QWidget),
      m_failureLine(new ReloadFailureLine),
      m_bodySlot(new QWidget) {
    // The button only invalidates providers; what they read next comes back through the
    // subscriptions made further down.
    auto* refresh = PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()),
                                             QStringLiteral("Refresh"), true);
    connect(refresh, &QPushButton::clicked, this, &EmailTemplatesScreen::reload);
    auto* header = new PageHeader(QStringLiteral("Email Templates"),
                                  QStringLiteral("The confirmation email each booking category sends"), {refresh});
    WidgetSlot::layoutOf(m_noteSlot);
    WidgetSlot::layoutOf(m_bodySlot);
    m_bodySlot->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* body = new PageBody({header, m_noteSlot, m_failureLine, m_bodySlot}, false);
    // The stretch hands spare height to the body slot, so the header, the note and the failure
    // line keep their own. The cast relies on the column of PageBody being laid out by a
    // QBoxLayout.
    static_cast<QBoxLayout*>(body->column()->layout())->setStretchFactor(m_bodySlot, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);

    // The slots and the failure line must exist before listening starts, because the callbacks
    // draw into them.
    m_selectionSubscription = container.listen(
        email_templates::selectedCategoryProvider,
        [this](const std::optional<QString>& selected) {
            m_selected = selected;
            showBody();
        },
        false);
    // Read before the templates and categories are listened to, so that a body drawn by either of
    // them already shows the selected category.
    m_selected = container.read(email_templates::selectedCategoryProvider);
    // While the templates load, or when they failed, every category reads as without a template.
    m_templatesSubscription = container.listen(
        emailTemplatesProvider,
        [this](const state::AsyncValue<std::vector<EmailTemplate>>& templates) {
            // A reload that changes no template, or that failed, leaves the list and the editor alone.
            if (m_shownTemplates.needsDrawing(templates)) {
                // An empty vector stands both for "no templates exist" and for "nothing read yet".
                // m_templatesRead tells the two apart, which showBody() needs when it decides
                // whether to restart the editor.
                m_templates = templates.valueOrNull().value_or(std::vector<EmailTemplate>{});
                m_templatesRead = templates.hasValue();
                showBody();
            }
            // Outside the condition, since a failed reload leaves the body as it is but must still
            // show or clear the failure line.
            showReloadFailure();
        },
        true);
    m_settingsSubscription = container.listen(
        smtpSettingsProvider,
        [this](const state::AsyncValue<std::optional<SmtpSettings>>& settings) {
            // Flattens an optional inside an optional: settings still loading, settings that
            // failed and settings that do not exist all become nullopt, and showNote() then shows
            // no note.
            m_settings = settings.valueOrNull().value_or(std::nullopt);
            showNote();
        },
        true);
    m_categoriesSubscription = container.listen(
        bookingCategoriesProvider,
        [this](const state::AsyncValue<std::vector<BookingCategory>>& categories) {
            // Every change anywhere reloads the categories; the editor and what was typed in it stay
            // unless a category itself changed, and through a reload that failed.
            if (m_shownCategories.needsDrawing(categories)) {
                m_categories = categories;
                showBody();
            }
            showReloadFailure();
        },
        true);
    new WindowWidthWatcher(this, [this](int width) { applyWidth(width); });
}

// One line serves both reloads. When both failed, the failure of the categories is the one passed
// on; when neither did, the pointer is null. Trying again reloads both, whichever failed.
void EmailTemplatesScreen::showReloadFailure() {
    const std::exception_ptr failure =
        m_shownCategories.reloadFailure() ? m_shownCategories.reloadFailure() : m_shownTemplates.reloadFailure();
    m_failureLine->follow(failure, [this] { reload(); });
}

// Covers the two providers the body is drawn from. The SMTP settings are not read again here, so
// the note changes only when their own provider does.
void EmailTemplatesScreen::reload() {
    m_container.invalidate(emailTemplatesProvider);
    m_container.invalidate(bookingCategoriesProvider);
}

std::vector<EmailCategoryTile*> EmailTemplatesScreen::tiles() const {
    std::vector<EmailCategoryTile*> shown;
    if (m_list) {
        // The search is recursive, which it has to be: the tiles sit inside a scroll area inside
        // the card that m_list points to.
        for (EmailCategoryTile* tile : m_list->findChildren<EmailCategoryTile*>()) {
            shown.push_back(tile);
        }
    }
    return shown;
}

// Gives a copy of the first match. nullopt means either that the category has no template or that
// the templates have not been read.
std::optional<EmailTemplate> EmailTemplatesScreen::templateOf(const QString& categoryId) const {
    for (const EmailTemplate& emailTemplate : m_templates) {
        if (emailTemplate.categoryId == categoryId) {
            return emailTemplate;
        }
    }
    return std::nullopt;
}

void EmailTemplatesScreen::showNote() {
    QWidget* note = nullptr;
    // A missing password decides the text even when other settings are missing too; the
    // "incomplete" text appears only once the password is set.
    if (m_settings && !m_settings->isUsable()) {
        note = new InfoNote(m_settings->passwordSet
                                ? QStringLiteral("SMTP is incomplete, so no template can send yet. Finish it under SMTP "
                                                 "Settings.")
                                : QStringLiteral("The SMTP_PASSWORD secret is not set, so nothing can send yet. See SMTP "
                                                 "Settings."),
                            MaterialIcons::icon(u"warning"), AppColors::warning());
    }
    WidgetSlot::replace(m_noteSlot, m_note, note);
    m_note = note;
    // A hidden slot takes neither height nor spacing in the column, so no gap stays behind when
    // there is no note.
    m_noteSlot->setVisible(note != nullptr);
}

// The list must not be empty, as front() would then be undefined; the callers check this first.
// The result refers into `categories` and lives no longer than it. With A, B and C listed and B
// selected, B is shown; once B is deleted, A is shown although m_selected still holds B.
const BookingCategory& EmailTemplatesScreen::shownCategory(const std::vector<BookingCategory>& categories) const {
    const auto selected = std::find_if(categories.begin(), categories.end(), [this](const BookingCategory& c) {
        return m_selected && c.id == *m_selected;
    });
    return selected != categories.end() ? *selected : categories.front();
}

void EmailTemplatesScreen::showBody() {
    const std::optional<std::vector<BookingCategory>> categories = m_categories.valueOrNull();
    // An untouched editor made before the templates arrived starts again from its template.
    const bool restart = m_editor && m_editorMissedTemplates && m_templatesRead && !m_editor->isDirty();
    // Comparing ids covers both a new selection and a deleted category: either one changes what
    // shownCategory() gives, so the code falls through and builds a fresh editor. An editor with
    // unsaved text that missed the templates is not restarted; it takes this path and gets its
    // template through setTemplate().
    if (categories && !categories->empty() && m_editor && !restart &&
        shownCategory(*categories).id == m_editor->categoryId()) {
        // Same category, new data: the list is redrawn and the editor, with what was typed in it,
        // hears of its template anew.
        QWidget* list = categoryList(*categories);
        WidgetSlot::replace(m_listSlot, m_list, list);
        m_list = list;
        m_editor->setTemplate(templateOf(m_editor->categoryId()));
        return;
    }
    Clock* clock = m_container.read(uiClockProvider);
    // Cleared before building, because only listAndEditor() sets them again. In the loading,
    // failed and empty states they stay null, which tiles(), placeListAndEditor() and the check
    // above rely on.
    m_editor = nullptr;
    m_split = nullptr;
    m_list = nullptr;
    m_listSlot = nullptr;
    QWidget* content = m_categories.when(
        [this](const std::vector<BookingCategory>& categories) -> QWidget* {
            if (categories.empty()) {
                return inCard(new EmptyState(MaterialIcons::icon(u"tag", AppColors::brand()),
                                             QStringLiteral("No booking categories yet"),
                                             QStringLiteral("A template belongs to a category, so create one under "
                                                            "Booking Categories first.")));
            }
            return listAndEditor(categories);
        },
        [this](std::exception_ptr error) -> QWidget* {
            // The lambda outlives this local name, but it binds to the container itself, so the
            // container has to live as long as the button.
            state::ProviderContainer& container = m_container;
            return inCard(EmptyState::error(AppFailure::from(error).message(),
                                            [&container] { container.invalidate(bookingCategoriesProvider); }));
        },
        [clock]() -> QWidget* {
            return new PaddedSkeleton(kSkeletonRows, kSkeletonColumns, QMargins(0, 0, 0, 0), clock, true);
        });
    WidgetSlot::replace(m_bodySlot, m_content, content);
    m_content = content;
}

QWidget* EmailTemplatesScreen::categoryList(const std::vector<BookingCategory>& categories) {
    // The highlight follows the category really shown, not m_selected, so the first tile is marked
    // when nothing is selected.
    const QString shownId = shownCategory(categories).id;
    auto* tiles = new QWidget;
    auto* column = new QVBoxLayout(tiles);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (const BookingCategory& category : categories) {
        auto* tile = new EmailCategoryTile(category, templateOf(category.id), category.id == shownId);
        // Copied for the lambda, since `category` refers into a vector that may be gone by the
        // time the tile is pressed.
        const QString id = category.id;
        connect(tile, &EmailCategoryTile::pressed, this,
                [this, id] { m_container.notifier(email_templates::selectedCategoryProvider).set(id); });
        column->addWidget(tile);
    }
    column->addStretch(1);
    return new SectionCard(new QuietScrollArea(tiles, Qt::Vertical), QMargins(0, 0, 0, 0), QStringLiteral("Categories"),
                           {}, true);
}

QWidget* EmailTemplatesScreen::listAndEditor(const std::vector<BookingCategory>& categories) {
    const BookingCategory& shown = shownCategory(categories);
    auto* content = new QWidget;
    m_split = new QBoxLayout(QBoxLayout::LeftToRight, content);
    m_split->setContentsMargins(0, 0, 0, 0);
    m_split->setSpacing(16);
    // The list gets a slot of its own so that showBody() can replace it without touching the
    // editor beside it.
    m_listSlot = new QWidget;
    WidgetSlot::layoutOf(m_listSlot);
    m_list = categoryList(categories);
    WidgetSlot::replace(m_listSlot, nullptr, m_list);
    m_editor = new EmailTemplateEditor(m_container, shown.id, shown.name, templateOf(shown.id));
    // Noted at creation, because m_templatesRead may turn true while this editor is still open.
    m_editorMissedTemplates = !m_templatesRead;
    m_split->addWidget(m_listSlot);
    m_split->addWidget(m_editor, 1);
    // A new layout starts left to right, so the last known width has to be applied to it again.
    placeListAndEditor();
    return content;
}

// A window exactly kNarrow wide still counts as wide. The result is remembered even when there is
// no list to place yet.
void EmailTemplatesScreen::applyWidth(int windowWidth) {
    m_narrow = windowWidth < Breakpoints::kNarrow;
    placeListAndEditor();
}

void EmailTemplatesScreen::placeListAndEditor() {
    if (!m_split) {
        return;
    }
    m_split->setDirection(m_narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Each branch first lifts the limit the other one set, because a fixed size sets both minimum
    // and maximum. Without that, a list coming from the wide layout would stay 250 wide when
    // stacked, and one coming from the narrow layout would stay 180 tall.
    if (m_narrow) {
        m_listSlot->setMinimumWidth(0);
        m_listSlot->setMaximumWidth(QWIDGETSIZE_MAX);
        m_listSlot->setFixedHeight(kStackedListHeight);
    } else {
        m_listSlot->setMinimumHeight(0);
        m_listSlot->setMaximumHeight(QWIDGETSIZE_MAX);
        m_listSlot->setFixedWidth(kListWidth);
    }
}

}  // namespace zelmo
