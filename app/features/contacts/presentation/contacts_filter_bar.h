#pragma once

#include "features/contacts/domain/contact_filter.h"

#include "state/provider_container.h"

#include <QWidget>


class QPushButton;

namespace zelmo {

class AppDropdown;
class TextField;

// The contacts list's filters in a card: the search (each keystroke filters), the status, the tag
// (only while some contact has a tag) and "Reset". The controls show the filter in force, kept across
// visits of the page.
class ContactsFilterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchWidth = 340;  // the whole hint fits
    static constexpr int kDropdownWidth = 180;

    explicit ContactsFilterBar(state::ProviderContainer& container, QWidget* parent = nullptr);

    TextField* search() const { return m_search; }
    AppDropdown* status() const { return m_status; }
    AppDropdown* tag() const { return m_tag; }
    QPushButton* reset() const { return m_reset; }

private:
    void showFilter(const ContactFilter& filter);
    void showTags(const QStringList& tags);

    state::ProviderContainer& m_container;
    TextField* m_search;
    AppDropdown* m_status;
    AppDropdown* m_tag;
    QPushButton* m_reset;
    QStringList m_tags;
    state::ProviderSubscription m_filter;
    state::ProviderSubscription m_tagList;
};

}  // namespace zelmo
