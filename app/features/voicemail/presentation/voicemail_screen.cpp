/*
 * Builds the mailbox page from widgets made once in the constructor and leaves later changes to
 * render(). Typing in the search, choosing a filter, clicking a message, going back, crossing the
 * width limit and a change of voicemailStreamProvider all end there. render() reads the provider
 * again, filters its messages, picks one page of the stack and hands the selected message to
 * showDetail(), which decides whether the current detail pane stays or is replaced. The selection
 * is held as an id rather than a message, so it survives a new list from the provider.
 */
#include "features/voicemail/presentation/voicemail_screen.h"

#include "core/notifications/action_reporter.h"
#include "core/theme/style_role.h"
#include "features/voicemail/application/voicemail_mark_read.h"
#include "features/voicemail/application/voicemail_providers.h"
#include "features/voicemail/presentation/error_text_form.h"
#include "features/voicemail/presentation/voicemail_detail.h"
#include "features/voicemail/presentation/voicemail_list_delegate.h"
#include "features/voicemail/presentation/voicemail_list_model.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// The holder comes back without a parent, so the caller has to put it into something that adopts
// it, as the stack does below. Equal stretches above and below keep the child in the vertical
// middle.
QWidget* centred(QWidget* child) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return holder;
}

}  // namespace

VoicemailScreen::VoicemailScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_search(new TextField({.label = std::nullopt,
                              .hint = QStringLiteral("Search caller or message"),
                              .leadingIcon = MaterialIcons::icon(u"search", AppColors::muted()),
                              .hidden = false,
                              .check = {}})),
      m_filter(new AppDropdown),
      m_refresh(new QPushButton(MaterialIcons::icon(u"refresh", AppColors::brand()), QStringLiteral("Refresh"))),
      m_content(new QStackedWidget),
      m_errorText(new PlainLabel),
      m_empty(new PlainLabel(QStringLiteral("No voicemail messages"))),
      m_mailbox(new QWidget),
      m_list(new QListView),
      m_model(new VoicemailListModel(*container.read(uiClockProvider), this)),
      m_pane(new QWidget),
      m_back(new QPushButton(MaterialIcons::icon(u"arrow_back", AppColors::brand()),
                             QStringLiteral("Back to messages"))),
      m_detailScroll(new QuietScrollArea(nullptr, Qt::Vertical)),
      m_emptyDetail(new PlainLabel(QStringLiteral("Select a voicemail to review"))) {
    StyleRoles::apply(m_refresh, StyleRole::Outlined);
    // Refresh fetches nothing itself: it invalidates the provider, and the listener registered at
    // the end of the constructor redraws the page when the state changes.
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_container.invalidate(voicemailStreamProvider); });
    auto* header = new PageHeader(QStringLiteral("Voicemail"), QStringLiteral("Recorded messages and AI-assisted follow-up"),
                                  {m_refresh});

    connect(m_search->input(), &QLineEdit::textChanged, this, [this] { render(); });
    // Each entry carries its enum value as an int, which the handler below casts back. The entries
    // are added before the signal is connected, so filling the menu cannot call setFilter() on a
    // half-built screen.
    for (const MailboxFilter filter : MailboxFilter::values()) {
        m_filter->addItem(filter.label(), int(filter));
    }
    connect(m_filter, &AppDropdown::valueChanged, this,
            [this](const QVariant& value) { setFilter(MailboxFilter::Value(value.toInt())); });
    auto* tools = new QWidget;
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(12);
    toolRow->addWidget(m_search, 1);
    toolRow->addWidget(m_filter);

    auto* spinner = new Spinner(28, AppColors::brand(), nullptr, container.read(uiClockProvider));
    m_waiting = centred(spinner);
    m_error = new QWidget;
    auto* errorColumn = new QVBoxLayout(m_error);
    auto* errorRow = new QHBoxLayout;
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(MaterialIcons::icon(u"error_outline", AppColors::danger()).pixmap(20, 20));
    m_errorText->setWordWrap(true);
    m_errorText->setMaximumWidth(520);
    Typography::setTextColor(m_errorText, AppColors::danger());
    errorRow->addStretch(1);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    errorRow->addWidget(m_errorText, 1);
    errorRow->addStretch(1);
    errorColumn->addStretch(1);
    errorColumn->addLayout(errorRow);
    errorColumn->addStretch(1);
    Typography::setMuted(m_empty);

    m_list->setModel(m_model);
    m_list->setItemDelegate(new VoicemailListDelegate(*m_model, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Without tracking, the view receives mouse moves only while a button is held down.
    m_list->setMouseTracking(true);
    // The view's own selection stays off because render() passes the selected id to the model;
    // there is one source for what is selected.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view measures one row and uses that size for the others, so the delegate has to give
    // every row the same height.
    m_list->setUniformItemSizes(true);
    StyleRoles::apply(m_list, StyleRole::BareList);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            _select(m_model->message(index.row()));
        }
    });

    m_back->setFlat(true);
    m_back->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 8px; }"));
    connect(m_back, &QPushButton::clicked, this, [this] {
        // In the narrow layout this brings the list back; render() then finds no selection and
        // showDetail() deletes the pane together with its player.
        m_selectedId.reset();
        render();
    });
    Typography::setMuted(m_emptyDetail);
    auto* paneColumn = new QVBoxLayout(m_pane);
    paneColumn->setContentsMargins(0, 0, 0, 0);
    paneColumn->setSpacing(0);
    paneColumn->addWidget(m_back, 0, Qt::AlignLeft);
    paneColumn->addWidget(m_detailScroll, 1);
    paneColumn->addWidget(m_emptyDetail, 1, Qt::AlignCenter);

    auto* divider = new QFrame;
    StyleRoles::apply(divider, StyleRole::Divider);
    // render() looks the divider up by this name, so the two strings must stay the same.
    divider->setObjectName(QStringLiteral("paneDivider"));
    divider->setFixedWidth(1);
    // 16777215 is Qt's largest widget size; it lets the line fill the height of the row whatever
    // maximum the divider role sets.
    divider->setStyleSheet(QStringLiteral("QFrame { max-height: 16777215px; }"));
    auto* mailboxRow = new QHBoxLayout(m_mailbox);
    mailboxRow->setContentsMargins(0, 0, 0, 0);
    mailboxRow->setSpacing(0);
    mailboxRow->addWidget(m_list);
    mailboxRow->addWidget(divider);
    mailboxRow->addWidget(m_pane, 1);

    // The order of the pages matters: 0 waiting, 1 error, 2 empty, 3 mailbox. render() picks the
    // empty page by its index, because the holder made by centred() is not kept in a member.
    m_content->addWidget(m_waiting);
    m_content->addWidget(m_error);
    m_content->addWidget(centred(m_empty));
    m_content->addWidget(m_mailbox);
    m_content->installEventFilter(this);
    auto* card = new SectionCard(m_content, QMargins(0, 0, 0, 0), std::nullopt, {}, true);
    auto* page = new PageBody({header, tools, card}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // Subscribing comes last because the callback runs render(), which touches the pages, the list
    // and the pane built above.
    m_stream = container.listen(voicemailStreamProvider, [this](const state::AsyncValue<std::vector<Voicemail>>&) { render(); },
                                true);
}

// Redraws only when a resize crosses the width limit, not on each pixel of a drag. m_wasWide is
// empty until the first render(), and an empty optional differs from both true and false, so a
// resize before then also draws. The event is passed on in either case.
bool VoicemailScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_content && event->type() == QEvent::Resize && isWide() != m_wasWide) {
        render();
    }
    return QWidget::eventFilter(watched, event);
}

VoicemailDetail* VoicemailScreen::detail() const { return m_detail; }

// Measures the stack, not the whole screen, so page margins do not count: 899 pixels is narrow,
// 900 is wide.
bool VoicemailScreen::isWide() const { return m_content->width() >= kWideFrom; }

// Serves the menu's signal as well as calls from code, which is why the value is also written back
// to the menu.
void VoicemailScreen::setFilter(MailboxFilter filter) {
    m_mailboxFilter = filter;
    m_filter->setCurrentValue(int(filter));
    render();
}

// A search of spaces alone is trimmed to nothing and lets every message through to the mailbox
// filter. Otherwise the text must occur, ignoring case, in the caller's number or the summary: "
// 555 " finds "+1 555 0100". A message without a summary can match by number only.
bool VoicemailScreen::_visible(const Voicemail& voicemail) const {
    const QString search = m_search->text().trimmed().toLower();
    if (!search.isEmpty() && !voicemail.fromNumber.toLower().contains(search) &&
        !voicemail.aiSummary.value_or(QString()).toLower().contains(search)) {
        return false;
    }
    return m_mailboxFilter.passes(voicemail);
}

void VoicemailScreen::_select(const Voicemail& voicemail) {
    // The message may live in the list that render() replaces.
    const QString id = voicemail.id;
    // Read before render() for the same reason as the id. A message that was already read starts
    // no job.
    const bool unread = !voicemail.isRead;
    m_selectedId = id;
    render();
    if (unread) {
        startSessionJob<VoicemailMarkRead>(m_container, ActionReporter(this), id);
    }
}

// Safe to repeat at any time: it derives the whole display from the provider, the search, the
// filter, the selected id and the width. Each way out calls showDetail(), so no player stays
// behind on a page that is no longer shown.
void VoicemailScreen::render() {
    const bool wide = isWide();
    m_wasWide = wide;
    const state::AsyncValue<std::vector<Voicemail>> stream = m_container.read(voicemailStreamProvider);
    // The value is tested first, so an error that comes along with a value leaves the messages on
    // screen.
    if (!stream.hasValue()) {
        showDetail(std::nullopt, wide);
        if (stream.hasError()) {
            m_errorText->setText(errorTextForm(stream.error()));
            m_content->setCurrentWidget(m_error);
        } else {
            m_content->setCurrentWidget(m_waiting);
        }
        return;
    }
    std::vector<Voicemail> visible;
    for (const Voicemail& voicemail : stream.value()) {
        if (_visible(voicemail)) {
            visible.push_back(voicemail);
        }
    }
    // Reached for an empty mailbox and also when the search or filter matches nothing. The model
    // keeps its previous rows, which are out of sight on the mailbox page.
    if (visible.empty()) {
        showDetail(std::nullopt, wide);
        m_content->setCurrentIndex(2);
        return;
    }
    // Looks only among the visible messages. A selected message that is filtered out closes its
    // pane, but m_selectedId stays, so the message opens again once it passes the filter.
    std::optional<Voicemail> selected;
    for (const Voicemail& voicemail : visible) {
        if (m_selectedId && voicemail.id == *m_selectedId) {
            selected = voicemail;
        }
    }
    // Must follow the loop above, since the move takes the messages out of the local list.
    m_model->setMessages(std::move(visible), selected ? m_selectedId : std::nullopt);
    m_list->setVisible(wide || !selected);
    if (wide) {
        m_list->setFixedWidth(kListWidth);
    } else {
        // setFixedWidth() set both the minimum and the maximum, so both have to be released for
        // the list to fill a narrow page.
        m_list->setMinimumWidth(0);
        m_list->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_mailbox->findChild<QFrame*>(QStringLiteral("paneDivider"))->setVisible(wide);
    m_pane->setVisible(wide || selected);
    m_back->setVisible(!wide && selected);
    showDetail(selected, wide);
    m_content->setCurrentWidget(m_mailbox);
}

// One player per pane: a new message, or a switch between the wide and the narrow layout, closes the
// old pane with its player and makes a new one.
void VoicemailScreen::showDetail(const std::optional<Voicemail>& selected, bool wide) {
    // The same message in the same layout keeps its pane, so a stream update, such as one that
    // changes its read state, does not interrupt playback.
    const bool keep = selected && m_detail && m_detail->voicemail().id == selected->id && m_detailWide == wide;
    if (keep) {
        m_detail->setVoicemail(*selected);
    } else {
        // takeWidget() hands ownership back, so the pane has to be deleted here; with no pane it
        // returns null and the delete does nothing. m_detail is a QPointer and becomes null by
        // itself.
        delete m_detailScroll->takeWidget();
        if (selected) {
            m_detail = new VoicemailDetail(m_container, *selected);
            m_detailScroll->setWidget(m_detail);
            m_detailWide = wide;
        }
    }
    m_detailScroll->setVisible(selected.has_value());
    // The hint belongs to the wide layout; in the narrow one the whole pane is hidden when nothing
    // is selected.
    m_emptyDetail->setVisible(!selected && wide);
}

}  // namespace zelmo
