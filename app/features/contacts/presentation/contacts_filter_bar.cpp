/*
 * Ties four filter controls to one shared filter, in both directions. A user's edit goes to the
 * notifier of contactFilterProvider, and a listener on that provider brings the resulting filter
 * back into the controls through showFilter. A second listener follows the known tags and rebuilds
 * the tag drop-down through showTags, which then applies the current filter again to the new
 * items. No contacts are filtered here: the provider's filter is the bar's only output.
 */
#include "features/contacts/presentation/contacts_filter_bar.h"

#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/contacts/application/contact_repository_provider.h"
#include "features/contacts/application/contacts_providers.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/wrap_layout.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// The search box and "Reset" have no caption; set below one, they line up with the drop-downs' boxes.
QWidget* belowCaptionHeight(QWidget* widget) {
    // The top margin is the caption font's height plus 4 pixels, so with a 15-pixel caption the
    // widget starts 19 pixels down. Adding the widget to the column also makes the holder its
    // parent.
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, QFontMetrics(Typography::caption()).height() + 4, 0, 0);
    column->setSpacing(0);
    column->addWidget(widget);
    return holder;
}

}  // namespace

ContactsFilterBar::ContactsFilterBar(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_search(new TextField({.label = std::nullopt,
                              .hint = QStringLiteral("Search name, company, email or phone"),
                              .leadingIcon = MaterialIcons::icon(u"search"),
                              .hidden = false,
                              .check = {}})),
      m_status(new AppDropdown(QStringLiteral("Status"))),
      m_tag(new AppDropdown(QStringLiteral("Tag"))),
      m_reset(new QPushButton(MaterialIcons::icon(u"filter_alt_off", AppColors::brand()), QStringLiteral("Reset"))) {
    auto* strip = new QWidget;
    auto* wrap = new WrapLayout(12, strip);
    wrap->setContentsMargins(0, 0, 0, 0);

    m_search->setFixedWidth(kSearchWidth);
    // textEdited fires for the user's typing but not for setText, so the text that showFilter
    // writes does not come back here as a new search.
    connect(m_search->input(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_container.notifier(contactFilterProvider).setSearch(text); });
    wrap->addWidget(belowCaptionHeight(m_search));

    // This item is added without a value. The handler below reads an invalid value as no status
    // filter.
    m_status->addItem(QStringLiteral("All statuses"));
    for (const ContactStatus status : ContactStatus::all()) {
        m_status->addItem(status.label(), status.index());
    }
    m_status->setFixedWidth(kDropdownWidth);
    // An item's value is the status's index, used here as a position in ContactStatus::all(). The
    // two numberings must agree, or picking one status would filter by another.
    connect(m_status, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_container.notifier(contactFilterProvider)
            .setStatus(value.isValid() ? std::optional(ContactStatus(ContactStatus::all()[std::size_t(value.toInt())]))
                                       : std::nullopt);
    });
    wrap->addWidget(m_status);

    m_tag->setFixedWidth(kDropdownWidth);
    // Hidden until showTags gets a list with tags. An empty first list equals the initial m_tags
    // and returns early there, so the drop-down has to start hidden.
    m_tag->hide();
    connect(m_tag, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_container.notifier(contactFilterProvider)
            .setTag(value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
    wrap->addWidget(m_tag);

    m_reset->setFlat(true);
    connect(m_reset, &QPushButton::clicked, this, [this] { m_container.notifier(contactFilterProvider).reset(); });
    wrap->addWidget(belowCaptionHeight(m_reset));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(strip, QMargins(16, 12, 16, 12)));

    // Both subscriptions are made once every control exists, because their callbacks write to the
    // search box and both drop-downs.
    m_filter = container.listen(
        contactFilterProvider, [this](const ContactFilter& filter) { showFilter(filter); }, true);
    m_tagList = container.listen(
        contactTagsProvider,
        [this](const state::AsyncValue<QStringList>& tags) {
            // While reloading the tags keep their last list; a failure hides the choice.
            tags.when([this](const QStringList& list) { showTags(list); },
                      [this](std::exception_ptr) { showTags({}); }, [] {});
        },
        true);
}

// Copies the filter into the controls. An unset status or tag becomes an invalid QVariant, the
// counterpart of the "All statuses" and "All tags" items, which carry no value.
void ContactsFilterBar::showFilter(const ContactFilter& filter) {
    // Only a change made elsewhere (such as "Reset") is written back: rewriting the text the user is
    // typing would move the caret.
    if (m_search->text() != filter.search) {
        m_search->setText(filter.search);
    }
    m_status->setCurrentValue(filter.status ? QVariant(filter.status->index()) : QVariant());
    m_tag->setCurrentValue(filter.tag ? QVariant(*filter.tag) : QVariant());
}

void ContactsFilterBar::showTags(const QStringList& tags) {
    // An unchanged list leaves the drop-down alone, so a reload that brings the same tags does not
    // rebuild its items.
    if (tags == m_tags) {
        return;
    }
    m_tags = tags;
    m_tag->clear();
    m_tag->addItem(QStringLiteral("All tags"));
    for (const QString& tag : tags) {
        m_tag->addItem(tag, tag);
    }
    m_tag->setVisible(!tags.isEmpty());
    // The items were replaced, so the choice is set again. It is read from the provider, which
    // holds the filter independently of the drop-down's items.
    showFilter(m_container.read(contactFilterProvider));
}

}  // namespace zelmo
