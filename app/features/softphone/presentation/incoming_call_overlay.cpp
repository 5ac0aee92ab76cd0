/*
 * Presents a ringing call over the app and lets the user accept or decline it, as a card on a
 * blurred, darkened picture of the page or, at phone width, over the whole area. A new layout or
 * new call details lead to build(), which discards the old widgets and makes new ones from m_call
 * and m_desktop; refresh() then writes the answer state into them. That state lives in the
 * overlay, so it survives a rebuild. The old look has to be pictured before the fields change, or
 * there is nothing to fade from. Buttons and keys both end in answer().
 */
#include "features/softphone/presentation/incoming_call_overlay.h"

#include "core/theme/style_role.h"
#include "core/theme/theme_colors.h"
#include "core/utils/text/trimmed_text.h"
#include "base/clock.h"
#include "core/errors/app_failure.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/presentation/call_keys.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/presentation/animations_disabled_provider.h"
#include "features/softphone/presentation/widgets/answer_button.h"
#include "features/softphone/presentation/widgets/backdrop_blur.h"
#include "features/softphone/presentation/widgets/caller_avatar.h"
#include "features/softphone/presentation/widgets/fade_in.h"
#include "features/softphone/presentation/widgets/fading_picture.h"
#include "features/softphone/presentation/widgets/ringing_icon.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/window_width_watcher.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>

namespace zelmo {
namespace {

// Half a cycle of the pulse: it rises for 1800 ms and falls for as long, 3600 ms in all.
constexpr qint64 kPulseHalfMs = 1800;
constexpr std::chrono::milliseconds kLayoutFade{240};
// Newer details of the same call: only what changed (the name) visibly blends.
constexpr std::chrono::milliseconds kDetailsFade{220};
constexpr std::chrono::milliseconds kStatusFade{180};
constexpr qreal kBlurSigma = 6;
constexpr int kCardMinWidth = 420;
constexpr int kCardMaxWidth = 468;
constexpr int kCardMaxHeight = 620;
// The least room kept between the card and what it keeps clear of.
constexpr int kCardGap = 16;

// The card of the desktop layout: the surface with large rounded corners and a thin outline.
class RaisedCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The rectangle is drawn in by half a pixel because a pen is centred on its path: a 1-pixel
    // outline then fills whole pixels and is not cut off at the widget's edge.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.setBrush(palette().color(QPalette::Button));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    }
};

}  // namespace

IncomingCallOverlay::IncomingCallOverlay(state::ProviderContainer& container, IncomingCall call, QWidget* backdrop,
                                         QWidget* parent)
    : QWidget(parent), m_container(container), m_call(std::move(call)), m_clock(*container.read(uiClockProvider)),
      m_animated(!container.read(animationsDisabledProvider)), m_backdrop(backdrop) {
    setObjectName(QStringLiteral("incomingCallOverlay"));
    // Enter and Escape reach keyPressEvent() only while the overlay has the focus, so it must be
    // able to take it.
    setFocusPolicy(Qt::StrongFocus);
    announce();
    // The constructor builds no content: the first applyWidth() does, once the window's width has
    // decided between card and phone layout.
    new WindowWidthWatcher(this, [this](int width) { applyWidth(width); }, WindowWidthWatcher::Span::wholeWindow);
}

// Equal details change nothing, which spares a rebuild and a needless fade. Otherwise the order
// matters: the old look is pictured first, then the call is replaced, then the widgets are made
// anew from it.
void IncomingCallOverlay::setCall(const IncomingCall& call) {
    if (call == m_call) {
        return;
    }
    pictureCurrentLook(kDetailsFade);
    m_call = call;
    announce();
    build();
}

void IncomingCallOverlay::announce() {
    // A name counts here even without a saved contact behind it.
    const QString name = trimmedText(m_call.contactName);
    setAccessibleName(QStringLiteral("Incoming call from ") + (name.isEmpty() ? Phone::format(m_call.fromNumber) : name));
}

IncomingCallOverlay::~IncomingCallOverlay() = default;

// Stricter than announce(): a name without a contact id, or one of blanks only, is shown as
// "Unknown caller", though the accessible name still speaks the former.
QString IncomingCallOverlay::displayedName() const {
    const QString name = trimmedText(m_call.contactName);
    return m_call.contactId && !name.isEmpty() ? name : QStringLiteral("Unknown caller");
}

// Rebuilds only when the width crosses between phone and desktop; other widths keep the widgets.
// m_built lets the first call through even if m_desktop already happens to hold the right value.
void IncomingCallOverlay::applyWidth(int windowWidth) {
    const bool desktop = !Breakpoints::isPhone(windowWidth);
    if (m_built && desktop == m_desktop) {
        return;
    }
    if (m_built) {
        pictureCurrentLook(kLayoutFade);
    }
    m_desktop = desktop;
    m_built = true;
    // Needed in both directions: the card wants a picture of the page, and the phone layout lets
    // go of the one it had.
    captureBackdrop();
    build();
    // Before the overlay is visible this is left to showEvent(), which takes the focus in the same
    // case.
    if (m_desktop && isVisible()) {
        setFocus(Qt::OtherFocusReason);
    }
}

// Makes all widgets anew from m_call and m_desktop. A caller that wants a fade must run
// pictureCurrentLook() first, since it both keeps the old look and sets m_lookFade.
void IncomingCallOverlay::build() {
    const bool replacing = m_layer;
    if (m_layer) {
        // Hidden at once, as deleteLater() keeps the old layer alive until the event loop runs and
        // it would show together with the new one.
        m_layer->hide();
        m_layer->deleteLater();
    }
    // A widget takes no second layout while it has one, so the old one has to go before the new
    // one is made. Deleting a layout does not delete the widgets in it.
    delete layout();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_desktop) {
        auto* card = new RaisedCard(this);
        card->setObjectName(QStringLiteral("incomingCallCard"));
        card->setMinimumWidth(kCardMinWidth);
        card->setMaximumWidth(kCardMaxWidth);
        card->setMaximumHeight(kCardMaxHeight);
        auto* inside = new QVBoxLayout(card);
        inside->setContentsMargins(2, 2, 2, 2);
        m_content = buildContent();
        inside->addWidget(new QuietScrollArea(m_content, Qt::Vertical, card));
        outer->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        // With equal stretch on both sides the card gets about a third of the row, held between
        // its limits: 420 pixels in a 1200-pixel window, 450 in one of 1350 and 468 in one of
        // 1500.
        row->addWidget(card, 1);
        row->addStretch(1);
        outer->addLayout(row);
        outer->addStretch(1);
        m_layer = card;
        fitCard();
    } else {
        m_content = buildContent();
        auto* scroll = new QuietScrollArea(m_content, Qt::Vertical, this);
        outer->addWidget(scroll);
        m_layer = scroll;
    }
    // The new labels and buttons are blank until this runs. It also brings back a running answer
    // or an error from before the rebuild.
    refresh();
    update();
    // The first build appears without a fade, and so does a rebuild with animations disabled,
    // where the duration is zero.
    if (replacing && m_lookFade.count() > 0) {
        detail::FadeIn::start(m_layer, m_clock, m_lookFade);
    }
    // The picture of the old look stays above the new one until it has faded.
    for (detail::FadingPicture* picture : findChildren<detail::FadingPicture*>(Qt::FindDirectChildrenOnly)) {
        picture->raise();
    }
}

// Must run while the old widgets are still in place. It also records how long build() fades the
// new layer in, so the two fades take the same time.
void IncomingCallOverlay::pictureCurrentLook(std::chrono::milliseconds duration) {
    if (!m_animated) {
        m_lookFade = std::chrono::milliseconds(0);  // the new look replaces the old one at once
        return;
    }
    m_lookFade = duration;
    // The old look, backdrop included, fades out over the new one.
    if (m_layer && isVisible()) {
        detail::FadingPicture::crossFade(this, rect(), nullptr, m_clock, duration);
    }
}

// Builds the column shared by both layouts and points the members at its new widgets. The content
// has no parent yet: build() puts it into a scroll area straight away.
QWidget* IncomingCallOverlay::buildContent() {
    const bool narrow = !m_desktop;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("incomingCallContent"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(narrow ? QMargins(24, 32, 24, 32) : QMargins(32, 28, 32, 24));
    column->setSpacing(0);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addStretch(1);
    m_ringingIcon = new detail::RingingIcon(22, content);
    statusRow->addWidget(m_ringingIcon);
    m_status = new PlainLabel(QString(), content);
    m_status->setObjectName(QStringLiteral("incomingStatus"));
    m_status->setFont(Typography::strong());
    statusRow->addWidget(m_status);
    statusRow->addStretch(1);
    column->addLayout(statusRow);
    column->addSpacing(narrow ? 32 : 24);

    // The same test as in displayedName(), so the avatar, the name and the "Saved contact" line
    // agree with one another.
    const bool known = m_call.contactId && !trimmedText(m_call.contactName).isEmpty();
    m_avatar = new detail::CallerAvatar(narrow ? 124 : 96, known ? std::optional<QString>(displayedName()) : std::nullopt,
                                        displayedName(), content);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto* name = new ElidedLabel(displayedName(), 2, content);
    name->setObjectName(QStringLiteral("callerName"));
    QFont nameFont = font();
    nameFont.setPixelSize(narrow ? 32 : 28);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    column->addSpacing(6);

    auto* number = new PlainLabel(Phone::format(m_call.fromNumber), content);
    number->setObjectName(QStringLiteral("callerNumber"));
    number->setAlignment(Qt::AlignHCenter);
    QFont numberFont = Typography::body();
    numberFont.setPointSizeF(numberFont.pointSizeF() + 2);
    number->setFont(numberFont);
    column->addWidget(number);
    column->addSpacing(4);

    auto* saved = new PlainLabel(known ? QStringLiteral("Saved contact") : QStringLiteral("Not saved in contacts"), content);
    saved->setObjectName(QStringLiteral("savedState"));
    saved->setAlignment(Qt::AlignHCenter);
    saved->setFont(Typography::caption());
    Typography::setTextColor(saved, known ? AppColors::success() : AppColors::muted());
    column->addWidget(saved);

    // A missing or blank called number leaves out the whole box, with its spacing.
    if (!m_call.toNumber.trimmed().isEmpty()) {
        column->addSpacing(18);
        auto* line = new TintedBox({.color = palette().color(QPalette::Highlight), .fillOpacity = 0.08, .radius = 14}, content);
        line->setObjectName(QStringLiteral("businessLine"));
        auto* lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(14, 10, 14, 10);
        lineRow->setSpacing(8);
        lineRow->addWidget(new IconView(MaterialIcons::icon(u"business"), AppColors::muted(), 16, line));
        auto* lineText = new PlainLabel(QStringLiteral("Business line  \u2022  ") + Phone::format(m_call.toNumber), line);
        lineText->setFont(Typography::caption());
        Typography::setMuted(lineText);
        lineRow->addWidget(lineText, 1);
        column->addWidget(line);
    }

    // Made even when there is no error, because refresh() fills, shows and hides it without
    // building anything.
    m_errorLabel = new PlainLabel(QString(), content);
    m_errorLabel->setObjectName(QStringLiteral("incomingError"));
    m_errorLabel->setAlignment(Qt::AlignHCenter);
    m_errorLabel->setWordWrap(true);
    StyleRoles::apply(m_errorLabel, StyleRole::Error);
    column->addSpacing(12);
    column->addWidget(m_errorLabel);

    // On a phone the stretch pushes the buttons to the bottom of the screen; the card is only as
    // tall as its content and has no room to spread.
    if (narrow) {
        column->addStretch(1);
    }
    column->addSpacing(narrow ? 32 : 28);

    const auto shape = narrow ? detail::AnswerButton::Shape::round : detail::AnswerButton::Shape::wide;
    // The two differ by the second argument, false for decline and true for accept. Both go
    // through the same answer() as the keys, so a click and a key press cannot both start an
    // answer.
    m_declineButton = new detail::AnswerButton(shape, false, m_clock, content);
    m_acceptButton = new detail::AnswerButton(shape, true, m_clock, content);
    m_declineButton->setToolTip(CallKeys::toolTip(m_declineButton->text(), CallKeys::hangUp()));
    m_acceptButton->setToolTip(CallKeys::toolTip(m_acceptButton->text(), CallKeys::answer()));
    connect(m_declineButton, &QAbstractButton::clicked, this, [this] { decline(); });
    connect(m_acceptButton, &QAbstractButton::clicked, this, [this] { accept(); });
    auto* actions = new QHBoxLayout;
    if (narrow) {
        actions->addStretch(1);
        actions->addWidget(m_declineButton);
        actions->addStretch(1);
        actions->addWidget(m_acceptButton);
        actions->addStretch(1);
    } else {
        actions->setSpacing(12);
        actions->addWidget(m_declineButton, 1);
        actions->addWidget(m_acceptButton, 1);
    }
    column->addLayout(actions);

    // Only the desktop layout takes the focus by itself, so only there are the keys announced.
    if (!narrow) {
        column->addSpacing(14);
        auto* hint = new PlainLabel(QStringLiteral("Enter to accept  \u2022  Esc to decline"), content);
        hint->setObjectName(QStringLiteral("keyHint"));
        hint->setAlignment(Qt::AlignHCenter);
        hint->setFont(Typography::caption());
        Typography::setMuted(hint);
        column->addWidget(hint);
    }
    return content;
}

void IncomingCallOverlay::fitCard() {
    // As tall as its content, at most 620 pixels or the window's height; the content scrolls beyond.
    if (m_desktop && m_layer && m_content && height() > 0) {
        // The 4 is the card's two margins of 2 pixels, and the 32 leaves 16 free above and below.
        // Content of 500 pixels gives a card of 504 in a window 700 high, but one of 368 in a
        // window 400 high.
        m_layer->setFixedHeight(qMin(m_content->sizeHint().height() + 4, qMin(kCardMaxHeight, qMax(0, height() - 32))));
    }
    placeCard();
}

// The area is in the overlay's own coordinates. An empty one intersects nothing, so the card goes
// back to the middle.
void IncomingCallOverlay::keepClearOf(const QRect& area) {
    if (area != m_clearOf) {
        m_clearOf = area;
        placeCard();
    }
}

void IncomingCallOverlay::placeCard() {
    // In the middle of the window; where what lies above would cover part of the card (Accept is at its
    // bottom right), in the middle of the room to the left of it, else of the room above it.
    auto* outer = qobject_cast<QBoxLayout*>(layout());
    if (!m_desktop || !m_layer || !outer) {
        return;
    }
    // The card may not have been laid out yet, so its width counts as at least the minimum.
    const QSize card(qMax(m_layer->width(), kCardMinWidth), m_layer->height());
    // Tested where the card would stand without margins, not where it stands now; otherwise a card
    // that has moved aside would no longer overlap and would jump back.
    QRect centred(QPoint(), card);
    centred.moveCenter(rect().center());
    QMargins margins;
    // Example: a 420 by 504 card in a 1000 by 700 window spans 290 to 709 across, and an area
    // starting at (700, 500) covers its corner. 700 is at least 420 + 32, so a right margin of 300
    // centres the card in the left 700 pixels, from 140 to 560. With too little room on the left
    // and above, the margins stay zero and the card stays in the middle.
    if (centred.intersects(m_clearOf)) {
        if (m_clearOf.left() >= card.width() + 2 * kCardGap) {
            margins.setRight(width() - m_clearOf.left());
        } else if (m_clearOf.top() >= card.height() + 2 * kCardGap) {
            margins.setBottom(height() - m_clearOf.top());
        }
    }
    outer->setContentsMargins(margins);
}

// Pictures still fading are stretched to the new size so that they keep covering the overlay. The
// backdrop and the card's height depend on the size too.
void IncomingCallOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (detail::FadingPicture* picture : findChildren<detail::FadingPicture*>(Qt::FindDirectChildrenOnly)) {
        picture->setGeometry(rect());
    }
    captureBackdrop();
    fitCard();
}

void IncomingCallOverlay::captureBackdrop() {
    // Taken once the event loop is back: grabbing the page delivers pending resizes, this
    // overlay's among them.
    if (!m_capturePending) {
        // Several requests before the event loop runs, such as a new layout and a resize, share
        // one grab.
        m_capturePending = true;
        QMetaObject::invokeMethod(this, &IncomingCallOverlay::takeBackdrop, Qt::QueuedConnection);
    }
}

void IncomingCallOverlay::takeBackdrop() {
    // One blurred picture of the page, taken when the card appears or the window changes size: a
    // live blur would redraw the whole page on every frame of the pulse.
    m_capturePending = false;
    // The phone layout paints an opaque background and needs no picture. Without a page or a size
    // there is nothing to grab, and paintEvent() then draws the dark tint alone.
    if (!m_desktop || !m_backdrop || size().isEmpty()) {
        m_blurredBackdrop = QImage();
        return;
    }
    m_blurredBackdrop = detail::blurred(m_backdrop->grab().toImage(), kBlurSigma);
    update();
}

// Writes m_uiState and m_error into the widgets. Whoever changes either must call this, as nothing
// else shows them; before the first build there are no widgets and it returns.
void IncomingCallOverlay::refresh() {
    if (!m_status) {
        return;
    }
    const QString status = statusText(m_uiState);
    // A freshly built label is empty, so its first text appears without a fade; only a real change
    // of status blends.
    if (m_animated && m_status->text() != status && !m_status->text().isEmpty()) {
        detail::FadeIn::start(m_status, m_clock, kStatusFade);
    }
    m_status->setText(status);
    Typography::setTextColor(m_status, m_uiState == IncomingCallUiState::failed ? AppColors::danger()
                                                                              : palette().color(QPalette::WindowText));
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    // Both buttons are disabled together, while only the chosen one shows that it is running.
    const bool busy = isBusy(m_uiState);
    for (detail::AnswerButton* button : {m_acceptButton.data(), m_declineButton.data()}) {
        button->setEnabled(!busy);
    }
    m_acceptButton->setRunning(m_uiState == IncomingCallUiState::accepting);
    m_declineButton->setRunning(m_uiState == IncomingCallUiState::declining);
    // An error that appears or goes changes the content's height, and the card has to follow.
    fitCard();
}

QCoro::Task<> IncomingCallOverlay::accept() { return answer(true); }

QCoro::Task<> IncomingCallOverlay::decline() { return answer(false); }

// The one path for both answers. The state changes before anything is awaited, so a second click
// or a repeated Enter meets the test at the top and sends nothing.
QCoro::Task<> IncomingCallOverlay::answer(bool accepting) {
    if (isBusy(m_uiState)) {
        co_return;
    }
    m_uiState = accepting ? IncomingCallUiState::accepting : IncomingCallUiState::declining;
    m_error.reset();
    refresh();
    SoftphoneController& softphone = m_container.notifier(softphoneControllerProvider);
    std::optional<QString> failure;
    try {
        // Started inside the try block, so an error thrown by the call itself is caught like one
        // from the wait.
        QCoro::Task<> action = accepting ? softphone.acceptIncoming() : softphone.declineIncoming();
        co_await whileAlive(this, std::move(action));
    } catch (const OwnerGone&) {
        // The overlay is gone and the code after the catch blocks uses its members, so the
        // coroutine has to end here.
        throw;
    } catch (...) {
        failure = AppFailure::from(std::current_exception()).message();
    }
    // On success the controller clears the invite, which removes this overlay.
    if (failure) {
        // Only a failure leaves the accepting or declining state. After a success it stays, so the
        // buttons do not come back to life in the moment before the overlay goes.
        m_uiState = IncomingCallUiState::failed;
        m_error = failure;
        refresh();
    }
}

// Enter on the main keys and on the number pad both accept. The keys handled here return without
// the base class and go no further; others are passed on to it.
void IncomingCallOverlay::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    case Qt::Key_Escape:
        decline();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// On a phone the fill hides the page completely. On the desktop the picture is scaled to the
// overlay, since after a resize the old one is shown stretched until the new grab arrives; the
// tint on top sets the card off.
void IncomingCallOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_desktop) {
        painter.fillRect(rect(), palette().color(QPalette::Button));
        return;
    }
    if (!m_blurredBackdrop.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_blurredBackdrop);
    }
    painter.fillRect(rect(), AppColors::withOpacity(ThemeColors::of(ColorRole::Scrim), 0.62));
}

void IncomingCallOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_desktop) {
        setFocus(Qt::OtherFocusReason);
    }
    // With animations disabled the pulse stays at rest: no rocking icon, no breathing ring.
    if (m_animated) {
        // Each showing starts the pulse at phase 0, its resting point. The 33 ms step gives about
        // 30 frames a second.
        m_pulseStart = m_clock.now().toMSecsSinceEpoch();
        m_pulseFrames = m_clock.periodic(std::chrono::milliseconds(33), [this] { pulse(); });
    }
}

void IncomingCallOverlay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Dropping the timer ends the pulse, so a hidden overlay does no animation work; showEvent()
    // makes a new one.
    m_pulseFrames.reset();
}

// Turns the time since showing into a value that runs evenly from 0 to 1 and back: 0.5 after 900
// ms, 1 after 1800, 0.5 again after 2700 and 0 at 3600, where the cycle starts over. Icon and
// avatar get the same value and so move in step. It comes from the clock and not from counted
// ticks, so a late tick does not slow the pulse.
void IncomingCallOverlay::pulse() {
    const qint64 phase = (m_clock.now().toMSecsSinceEpoch() - m_pulseStart) % (2 * kPulseHalfMs);
    const qreal value = phase <= kPulseHalfMs ? qreal(phase) / kPulseHalfMs : qreal(2 * kPulseHalfMs - phase) / kPulseHalfMs;
    if (m_ringingIcon) {
        m_ringingIcon->setPulse(value);
    }
    if (m_avatar) {
        m_avatar->setPulse(value);
    }
}

}  // namespace zelmo
