/*
 * Shows a modal list of contacts and hands back the one clicked. The contacts go into a
 * ContactListModel drawn by a ContactListDelegate; a click stores a copy in m_chosen and accepts
 * the dialog, and pick() reads that copy once the dialog has ended.
 */
#include "features/contacts/presentation/contact_picker_dialog.h"

#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "features/contacts/presentation/contact_list_delegate.h"
#include "features/contacts/presentation/contact_list_model.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr QSize kListSize(420, 360);

}  // namespace

ContactPickerDialog::ContactPickerDialog(std::vector<Contact> contacts, QWidget* parent)
    : QDialog(parent), m_list(new QListView(this)), m_model(new ContactListModel(false, this)) {
    setWindowTitle(QStringLiteral("Save to existing contact"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    auto* heading = new PlainLabel(windowTitle(), this);
    heading->setFont(Typography::title());
    column->addWidget(heading);

    std::vector<ContactListEntry> entries;
    // Each contact gets one entry with its own position and there are no headings: three contacts
    // give 0, 1 and 2. The loop has to come before setList(), as the contacts are moved away
    // there.
    for (int n = 0; n < int(contacts.size()); ++n) {
        entries.push_back({std::nullopt, n});
    }
    m_model->setList(std::move(contacts), std::move(entries));
    m_list->setModel(m_model);
    // The delegate must get the same model that the list shows, as it looks rows up by number.
    m_list->setItemDelegate(new ContactListDelegate(*m_model, ContactListDelegate::Subtitle::primaryPhone, m_list));
    m_list->setFixedSize(kListSize);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // No row stays selected; the choice is made by the click alone, through clicked().
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    column->addWidget(m_list);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    StyleRoles::apply(cancel, StyleRole::Outlined);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const Contact* contact = m_model->contact(index.row())) {
            // Stored before accept(), so that the choice is in place for whoever waits for the
            // dialog to end.
            m_chosen = *contact;
            accept();
        }
    });
}

QCoro::Task<std::optional<Contact>> ContactPickerDialog::pick(std::vector<Contact> contacts, QWidget* parent) {
    QPointer<ContactPickerDialog> dialog = new ContactPickerDialog(std::move(contacts), parent);
    dialog->open();
    auto finishing = deletedAfter(dialog, dialogEnd(dialog.data()));
    co_await std::move(finishing);
    // The dialog may have been destroyed with its parent while it was awaited; that counts as no
    // choice.
    if (!dialog) {
        co_return std::nullopt;
    }
    // Copied out while the dialog still exists. After "Cancel" it is empty, as only a click on a
    // contact sets it.
    std::optional<Contact> chosen = dialog->m_chosen;
    co_return chosen;
}

}  // namespace zelmo
