/*
 * Puts the SMS templates on one page under a header with a New Template button and above a note on
 * linked templates. Two subscriptions feed it: the templates go to m_list, which calls cards() to
 * build the widgets, and the booking categories are kept in m_categories for the edit dialog and
 * the delete question. A tile only reports a press; the screen answers with _edit or _delete,
 * which run as coroutines. Neither changes the cards itself, so a changed list reaches the page
 * through the templates subscription.
 */
#include "features/sms/presentation/sms_templates_screen.h"

#include "core/notifications/action_reporter.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "features/booking/application/booking_providers.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/application/sms_template_delete.h"
#include "features/sms/presentation/sms_templates_dialog.h"
#include "features/sms/presentation/sms_templates_tile.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/confirmed_delete.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/tile_column.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kSkeletonRows = 8;
constexpr int kSkeletonColumns = 3;

// Chooses the warning under the delete question by whether the template is linked. With no
// embedded name and a listed category of the same id called "Repairs", the text starts "Bookings
// in Repairs will stop sending a confirmation SMS".
QString deleteMessage(const SmsTemplate& smsTemplate, const std::vector<BookingCategory>& categories) {
    if (!smsTemplate.bookingCategoryId) {
        return QStringLiteral("Agents will no longer be able to pick this template. Messages already sent are unaffected.");
    }
    // The embedded name, else the category's as listed (the embed is empty when it cannot be read).
    QString name = smsTemplate.bookingCategoryName.value_or(QString());
    // The isEmpty() test lets an embedded name win over the list, and once a match has filled the
    // name the later categories no longer change it.
    for (const BookingCategory& category : categories) {
        if (name.isEmpty() && category.id == *smsTemplate.bookingCategoryId) {
            name = category.name;
        }
    }
    return QStringLiteral("Bookings in ") + name + QStringLiteral(" will stop sending a confirmation SMS. The email still goes out.");
}

}  // namespace

// The callbacks given to m_list capture this and run later, when the list has something to show or
// a button is pressed. The retry callback goes through m_container, which is declared before
// m_list and so is bound first. Invalidating the provider makes it load again, and the outcome
// comes back through the templates subscription.
SmsTemplatesScreen::SmsTemplatesScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_list({.list = [this](const std::vector<SmsTemplate>& templates) { return cards(templates); },
              .empty =
                  [this] {
                      return new EmptyState(MaterialIcons::icon(u"description", AppColors::brand()),
                                            QStringLiteral("No templates yet"),
                                            QStringLiteral("Templates save agents from retyping the same message and "
                                                           "keep the wording consistent."),
                                            QStringLiteral("New Template"), [this] { _edit(std::nullopt); });
                  },
              .retry = [this] { m_container.invalidate(smsTemplatesProvider); },
              .shape = {kSkeletonRows, kSkeletonColumns, true},
              .clock = container.read(uiClockProvider)}) {
    auto* add = new QPushButton(MaterialIcons::icon(u"add", palette().color(QPalette::HighlightedText)),
                                QStringLiteral("New Template"));
    // An empty optional means there is no template to start from, so the dialog opens for a new
    // one; the button of the empty state does the same.
    connect(add, &QPushButton::clicked, this, [this] { _edit(std::nullopt); });
    m_header = new PageHeader(QStringLiteral("SMS Templates"), QStringLiteral("Reusable message bodies with merge variables"),
                              {add});
    auto* note = new InfoNote(QStringLiteral("Linking a template to a booking category makes it the SMS that goes out when a "
                                             "booking in that category is confirmed. Only one active template per category."));
    // The slot goes into the page once; later states change what the slot holds, not the page's
    // layout.
    m_body = new PageBody({m_header, m_list.slot(), note}, true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);

    // The dialog offers the categories known when it opens; listening keeps them loaded.
    m_categoriesSubscription = container.listen(
        bookingCategoriesProvider,
        [this](const state::AsyncValue<std::vector<BookingCategory>>& categories) {
            // A reload, or one that failed, keeps the categories known: a dialog opened meanwhile must not
            // read a linked category as switched off.
            if (categories.hasValue()) {
                m_categories = categories.value();
            } else if (categories.isLoading()) {
                // Reached only when there is no value at all, so a load that starts from nothing
                // empties the list. An error without a value matches neither branch and leaves
                // m_categories as it was.
                m_categories.clear();
            }
        },
        true);
    // Both subscriptions are members declared after m_list and m_categories, so they are destroyed
    // before the data their callbacks write to. Keep that order in the header.
    m_templatesSubscription = container.listen(
        smsTemplatesProvider,
        [this](const state::AsyncValue<std::vector<SmsTemplate>>& templates) {
            // Reloads that change no template keep the cards as they are.
            m_list.show(templates);
        },
        true);
}

// Looks the tiles up in the current content at each call. Don't hold on to the pointers, since
// cards() makes new tiles whenever it runs.
std::vector<SmsTemplatesTile*> SmsTemplatesScreen::tiles() const {
    return TileColumn::tilesIn<SmsTemplatesTile>(m_list.content());
}

// Builds a fresh widget tree for m_list, returned without a parent, so the caller has to take it
// over. The split keeps the order received: from A linked, B general and C linked, the first card
// lists A and C, the second B.
QWidget* SmsTemplatesScreen::cards(const std::vector<SmsTemplate>& templates) {
    std::vector<SmsTemplate> linked;
    std::vector<SmsTemplate> general;
    for (const SmsTemplate& smsTemplate : templates) {
        (smsTemplate.bookingCategoryId ? linked : general).push_back(smsTemplate);
    }
    const auto list = [this](const std::vector<SmsTemplate>& group) {
        auto* list = new TileColumn;
        for (const SmsTemplate& smsTemplate : group) {
            auto* tile = new SmsTemplatesTile(smsTemplate);
            // Each handler holds its own copy of the template, because the vector it came from is
            // only borrowed for the length of this call.
            connect(tile, &SmsTemplatesTile::editRequested, this, [this, smsTemplate] { _edit(smsTemplate); });
            connect(tile, &SmsTemplatesTile::deleteRequested, this, [this, smsTemplate] { _delete(smsTemplate); });
            list->addTile(tile);
        }
        return list;
    };

    auto* groups = new QWidget;
    auto* column = new QVBoxLayout(groups);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageBody::kSpacing);
    // The linked card is left out when it would be empty, while the second card is always added.
    // Its title depends on this too: "General" beside a linked card, "Templates" when it stands
    // alone.
    if (!linked.empty()) {
        column->addWidget(new SectionCard(list(linked), QMargins(0, 0, 0, 0), QStringLiteral("Booking confirmation texts")));
    }
    QWidget* rest = nullptr;
    if (general.empty()) {
        auto* none = new PlainLabel(QStringLiteral("Every template is currently linked to a booking category."));
        none->setWordWrap(true);
        Typography::setMuted(none);
        rest = none;
    } else {
        rest = list(general);
    }
    // Tiles bring their own margins and fill the card to its edges; the plain sentence has none,
    // so the card pads it by 16.
    const QMargins padding = general.empty() ? QMargins(16, 16, 16, 16) : QMargins(0, 0, 0, 0);
    column->addWidget(new SectionCard(rest, padding, linked.empty() ? QStringLiteral("Templates") : QStringLiteral("General")));
    return groups;
}

// Takes the template by value so that it lives in the coroutine's frame, not in the tile that
// asked. The dialog receives the categories and the window size as they are now; later changes to
// m_categories don't come through this call.
QCoro::Task<> SmsTemplatesScreen::_edit(std::optional<SmsTemplate> smsTemplate) {
    state::ProviderContainer& container = m_container;
    QPointer<SmsTemplatesDialog> dialog =
        new SmsTemplatesDialog(container, std::move(smsTemplate), m_categories, window()->size(), this);
    // The dialog's save reads the templates again.
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    // The answer is dropped, and nothing after the wait touches the screen, which may be closed
    // while the dialog is open.
    co_await whileAlive(this, std::move(asking));
}

// The question is worded before the wait, from the categories known at that moment. The job's
// callback captures the container, a reporter and a copy of the id, but not this, so it reads no
// member of the screen.
QCoro::Task<> SmsTemplatesScreen::_delete(SmsTemplate smsTemplate) {
    state::ProviderContainer& container = m_container;
    QCoro::Task<> deleting = ConfirmedDelete::run(
        this, QStringLiteral("Delete \"") + smsTemplate.name + QStringLiteral("\"?"), deleteMessage(smsTemplate, m_categories),
        [&container, reporter = ActionReporter(this), id = smsTemplate.id] {
            return startSessionJob<SmsTemplateDelete>(container, reporter, id)->result();
        },
        QStringLiteral("Template deleted."));
    co_await whileAlive(this, std::move(deleting));
}

}  // namespace zelmo
