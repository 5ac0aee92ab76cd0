#pragma once

#include "features/voicemail/domain/voicemail.h"
#include "features/voicemail/presentation/mailbox_filter.h"

#include "state/provider_subscription.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class AppDropdown;
class TextField;
class VoicemailDetail;
class VoicemailListModel;

// "/voicemail": the live mailbox with a search and a mailbox filter, the selected message in full
// with its player, and its actions. From 900 pixels of content width the list and the message sit
// side by side; narrower, the message replaces the list until "Back to messages". Opening an unread
// message marks it read.
class VoicemailScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kListWidth = 390;

    VoicemailScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // Makes the message the selected one and marks it read when it is not.
    void _select(const Voicemail& voicemail);
    // Whether a message passes the search and the mailbox filter.
    bool _visible(const Voicemail& voicemail) const;
    void setFilter(MailboxFilter filter);

    TextField* searchField() const { return m_search; }
    AppDropdown* filterMenu() const { return m_filter; }
    QPushButton* refreshButton() const { return m_refresh; }
    QStackedWidget* content() const { return m_content; }
    QLabel* errorLabel() const { return m_errorText; }
    QListView* list() const { return m_list; }
    VoicemailListModel* model() const { return m_model; }
    QPushButton* backButton() const { return m_back; }
    // The detail pane of the selected message, when one is shown.
    VoicemailDetail* detail() const;
    // "Select a voicemail to review", shown in the wide layout without a selection.
    QWidget* emptyDetail() const { return m_emptyDetail; }
    const std::optional<QString>& selectedId() const { return m_selectedId; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void showDetail(const std::optional<Voicemail>& selected, bool wide);
    bool isWide() const;

    state::ProviderContainer& m_container;
    TextField* m_search;
    AppDropdown* m_filter;
    QPushButton* m_refresh;
    QStackedWidget* m_content;
    QWidget* m_waiting;
    QWidget* m_error;
    QLabel* m_errorText;
    QLabel* m_empty;
    QWidget* m_mailbox;
    QListView* m_list;
    VoicemailListModel* m_model;
    QWidget* m_pane;
    QPushButton* m_back;
    QScrollArea* m_detailScroll;
    QWidget* m_emptyDetail;
    QPointer<VoicemailDetail> m_detail;
    bool m_detailWide = false;

    MailboxFilter m_mailboxFilter = MailboxFilter::all;
    std::optional<QString> m_selectedId;
    std::optional<bool> m_wasWide;
    state::ProviderSubscription m_stream;
};

}  // namespace zelmo
