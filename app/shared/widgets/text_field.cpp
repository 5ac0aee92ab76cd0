/*
 * Wraps a line edit with a caption above and up to three lines below: the check's message, a
 * helper and a limit note. validate() runs the check and hands its result to showError(), which
 * decides what is visible below the input and how it is outlined. The helper and the limit note
 * both give way to a standing message. Icons and the trailing button are children of the input,
 * outside its layout, so placeDecorations() positions them by hand whenever the input resizes or
 * one is added.
 */
#include "shared/widgets/text_field.h"

#include "core/theme/icon_size.h"

#include "core/theme/theme_colors.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {

TextField::Options TextField::Options::search(QString hint) { return search(std::move(hint), AppColors::muted()); }

TextField::Options TextField::Options::search(QString hint, const QColor& iconColor) {
    Options options;
    options.hint = std::move(hint);
    options.leadingIcon = MaterialIcons::icon(u"search", iconColor);
    return options;
}
namespace {

// Icons sit inside the input's own padding (12 pixels) and push the text aside.
constexpr int kInset = 12;
constexpr int kIconGap = 8;
// The trailing button's side; it sits 6 pixels from the input's right edge.
constexpr int kButton = 30;

}  // namespace

// Only the check is moved out of the options here; the body still reads the other fields.
TextField::TextField(Options options, QWidget* parent)
    : QWidget(parent), m_input(new QLineEdit(this)), m_error(new PlainLabel({}, this)),
      m_helper(new PlainLabel({}, this)), m_check(std::move(options.check)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    if (options.label) {
        auto* caption = new PlainLabel(*options.label, this);
        caption->setFont(Typography::strong());
        caption->setBuddy(m_input);
        column->addWidget(caption);
    }
    m_input->setPlaceholderText(options.hint);
    m_input->setMinimumHeight(40);
    if (options.hidden) {
        m_input->setEchoMode(QLineEdit::Password);
    }
    if (!options.leadingIcon.isNull()) {
        m_leading = new IconView(options.leadingIcon, AppColors::muted(), IconSize::medium, m_input);
        // Clicks on the icon reach the input beneath it and place the cursor as usual.
        m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Text margins add to the input's own padding, so the text starts at 12 plus the icon's
        // width plus the gap of 8.
        m_input->setTextMargins(IconSize::medium + kIconGap, 0, 0, 0);
    }
    // The input's resize events are the cue to place the decorations again.
    m_input->installEventFilter(this);
    column->addWidget(m_input);
    m_error->setFont(Typography::caption());
    m_error->setWordWrap(true);
    Typography::setTextColor(m_error, AppColors::danger());
    m_error->hide();
    column->addWidget(m_error);
    m_helper->setFont(Typography::caption());
    m_helper->setWordWrap(true);
    m_helper->hide();
    column->addWidget(m_helper);
}

void TextField::setHelper(const QString& text, const QColor& color) {
    m_helper->setText(text);
    Typography::setTextColor(m_helper, color);
    // isHidden() tells whether the message itself was hidden, so this also works before the form
    // is on screen, when isVisible() would be false for every child.
    m_helper->setVisible(!text.isEmpty() && m_error->isHidden());
}

QString TextField::helper() const { return m_helper->text(); }

void TextField::setStatusIcon(const QIcon& icon) {
    if (icon.isNull()) {
        delete m_status;
        m_status = nullptr;
        // Gives back the icon's room but keeps the trailing button's, if there is one: 30 - 12 + 6
        // = 24. The left margin is carried over, since it holds the leading icon's room.
        m_input->setTextMargins(m_input->textMargins().left(), 0, m_trailing ? kButton - kInset + 6 : 0, 0);
        return;
    }
    if (!m_status) {
        m_status = new QLabel(m_input);
        m_status->setFixedSize(IconSize::medium, IconSize::medium);
        m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        m_status->show();
    }
    m_status->setPixmap(icon.pixmap(QSize(IconSize::medium, IconSize::medium), devicePixelRatioF()));
    const QMargins margins = m_input->textMargins();
    m_input->setTextMargins(margins.left(), 0, IconSize::medium + kIconGap, 0);
    placeDecorations();
}

void TextField::addTrailingAction(QAction* action) {
    auto* button = new QToolButton(m_input);
    button->setDefaultAction(action);
    button->setFixedSize(kButton, kButton);
    button->setIconSize(QSize(IconSize::medium, IconSize::medium));
    button->setCursor(Qt::PointingHandCursor);
    // Pressing the button leaves the keyboard focus, and so the cursor, in the input.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { min-width: 0; min-height: 0; padding: 0; border: none; border-radius: 6px; background: transparent; }"
        "QToolButton:hover { background: %1; }").arg(ThemeColors::css(AppColors::withOpacity(AppColors::brand(), 20 / 255.0))));
    m_trailing = button;
    const QMargins margins = m_input->textMargins();
    // The button covers the last 36 pixels (30 and the 6 beside it); the padding already keeps 12
    // of them free, so the margin adds 24.
    m_input->setTextMargins(margins.left(), 0, kButton - kInset + 6, 0);
    placeDecorations();
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input && event->type() == QEvent::Resize) {
        placeDecorations();
    }
    // The event is only observed, so the input still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// Centres each decoration that exists vertically: a 30-pixel button in a 40-pixel input sits at y
// 5. The left and right offsets must match the text margins set when the decoration was added, or
// text runs under it.
void TextField::placeDecorations() {
    const int height = m_input->height();
    if (m_leading) {
        m_leading->move(kInset, (height - IconSize::medium) / 2);
    }
    if (m_trailing) {
        m_trailing->move(m_input->width() - kButton - 6, (height - kButton) / 2);
    }
    if (m_status) {
        m_status->move(m_input->width() - IconSize::medium - kInset, (height - IconSize::medium) / 2);
    }
}

QString TextField::text() const { return m_input->text(); }

void TextField::setMaxLength(int characters) {
    m_input->setMaxLength(characters);
    // Later calls only change the number; the note and its connection are made once.
    if (!m_limitNote) {
        m_limitNote = new PlainLabel({}, this);
        m_limitNote->setFont(Typography::caption());
        Typography::setMuted(m_limitNote);
        m_limitNote->hide();
        layout()->addWidget(m_limitNote);
        connect(m_input, &QLineEdit::textChanged, this, &TextField::showLimitNote);
    }
    m_limitNote->setText(QStringLiteral("At most %1 characters").arg(characters));
    // The text may already be at the new limit without any textChanged to come.
    showLimitNote();
}

int TextField::maxLength() const { return m_input->maxLength(); }

void TextField::showLimitNote() {
    // showError() calls this for fields without a limit too, where no note was made.
    if (m_limitNote) {
        m_limitNote->setVisible(m_input->text().size() >= m_input->maxLength() && m_error->isHidden());
    }
}

void TextField::setText(const QString& text) { m_input->setText(text); }

// A field without a check passes. Nothing else calls showError(), so a message stays while the
// text is edited, until the next validate().
bool TextField::validate() {
    const std::optional<QString> message = m_check ? m_check(m_input->text()) : std::nullopt;
    showError(message);
    return !message;
}

std::optional<QString> TextField::error() const {
    return m_error->text().isEmpty() ? std::nullopt : std::optional(m_error->text());
}

void TextField::showError(const std::optional<QString>& message) {
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    m_helper->setVisible(!message && !m_helper->text().isEmpty());
    // Must follow the change to the message's visibility, which decides whether the note may show.
    showLimitNote();
    // The outline turns red while the message stands.
    m_input->setStyleSheet(message ? QStringLiteral("QLineEdit { border-color: %1; }").arg(AppColors::danger().name())
                                   : QString());
}

}  // namespace zelmo
