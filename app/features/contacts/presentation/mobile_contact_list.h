#pragma once

#include "features/contacts/domain/contact.h"

#include <QWidget>

#include <vector>

class QLineEdit;
class QListView;
class QStackedWidget;

namespace zelmo {

class ContactListModel;
class PlainLabel;
class TextField;

// The phone layout's list of loaded contacts: a count, a search box of its own (starting empty), and
// the matches A to Z under letter headings. A tap on a contact reports it.
class MobileContactList : public QWidget {
    Q_OBJECT
public:
    explicit MobileContactList(std::vector<Contact> contacts, QWidget* parent = nullptr);

    QLineEdit* searchBox() const;
    QListView* list() const { return m_list; }
    ContactListModel* model() const { return m_model; }
    QString countText() const;
    // Whether "No contacts" stands in for the list.
    bool showsEmpty() const;

signals:
    void contactTapped(const Contact& contact);

private:
    void rebuild();

    std::vector<Contact> m_contacts;
    PlainLabel* m_count;
    TextField* m_search;
    QStackedWidget* m_pages;
    QListView* m_list;
    ContactListModel* m_model;
    QWidget* m_empty;
};

}  // namespace zelmo
