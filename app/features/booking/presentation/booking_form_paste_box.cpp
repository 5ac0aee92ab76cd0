/*
 * Builds a collapsible panel around a plain text editor and reports what was pasted, without
 * reading it itself. A press on the fill button emits the editor's text through fillRequested, and
 * the receiver answers with showFill, which sets the message and replaces the note. Whether the
 * panel is open is kept nowhere but in the hidden state of m_body, so the arrow icon has to be
 * repainted after that state changes.
 */
#include "features/booking/presentation/booking_form_paste_box.h"

#include "core/theme/theme_colors.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kVisibleLines = 7;

}  // namespace

const QString BookingFormPasteBox::kExample = QStringLiteral(
    "ALOHA\n"
    "NAME:      corwin halvey\n"
    "AGE:       56 / LT / US\n"
    "NUMBER:    5550142277  safe cl\n"
    "SCHEDULE:  tom august 1 // 1:30pm PST");

// m_body is created before the editor, the fill button and the message, which take it as their
// parent and so disappear with it when the panel closes.
BookingFormPasteBox::BookingFormPasteBox(QWidget* parent)
    : TintedBox({.color = AppColors::inactive(), .fillOpacity = 0.12, .outlineOpacity = 0.30, .radius = 8}, parent),
      m_title(new QToolButton(this)),
      m_arrow(new QToolButton(this)),
      m_body(new QWidget(this)),
      m_editor(new QPlainTextEdit(m_body)),
      m_fill(new QPushButton(MaterialIcons::icon(u"auto_fix_high", AppColors::brand()), QStringLiteral("Fill the form"),
                             m_body)),
      m_message(new PlainLabel({}, m_body)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);

    m_title->setText(QStringLiteral("Paste Format"));
    m_title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_title->setFont(Typography::strong());
    m_title->setCursor(Qt::PointingHandCursor);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_title->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 4px; }"));
    m_arrow->setAutoRaise(true);
    m_arrow->setAccessibleName(QStringLiteral("Open or close the paste box"));
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    header->addWidget(m_title, 1);
    header->addWidget(m_arrow);
    column->addLayout(header);

    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_editor->setFont(mono);
    m_editor->setPlaceholderText(kExample);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int lineHeight = QFontMetrics(mono).lineSpacing();
    // Room for seven lines plus 20 extra pixels: with a line spacing of 16 that is 16 * 7 + 20 =
    // 132. The five lines of the example fit without scrolling.
    m_editor->setFixedHeight(lineHeight * kVisibleLines + 20);
    body->addWidget(m_editor);
    const QColor accent = AppColors::brand();
    m_fill->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; } QPushButton:hover { background: %3; }")
                              .arg(ThemeColors::css(AppColors::withOpacity(accent, 30 / 255.0)), accent.name(),
                                   ThemeColors::css(AppColors::withOpacity(accent, 48 / 255.0))));
    // In a dialog, an auto-default button could be pressed by Enter from another field; this one
    // is left out of that.
    m_fill->setAutoDefault(false);
    m_fill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_message->setWordWrap(true);
    Typography::setTextColor(m_message, AppColors::success());
    m_message->hide();
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addWidget(m_fill, 0, Qt::AlignTop);
    actions->addWidget(m_message, 1, Qt::AlignVCenter);
    // Keeps the button at the left while there is no message beside it.
    actions->addStretch(0);
    body->addLayout(actions);
    column->addWidget(m_body);

    // Comes after the body and both header buttons exist, and also gives the header its first
    // icons.
    setOpen(true);
    const auto flip = [this] { setOpen(!isOpen()); };
    connect(m_title, &QToolButton::clicked, this, flip);
    connect(m_arrow, &QToolButton::clicked, this, flip);
    connect(m_fill, &QPushButton::clicked, this, [this] { emit fillRequested(m_editor->toPlainText()); });
}

// Asks for the explicit hidden state and not isVisible(), which would be false for an open panel
// whose window is not on screen yet.
bool BookingFormPasteBox::isOpen() const { return !m_body->isHidden(); }

void BookingFormPasteBox::setOpen(bool open) {
    // The body changes first, because paintIcons reads isOpen() to choose the arrow.
    m_body->setVisible(open);
    paintIcons();
}

void BookingFormPasteBox::changeEvent(QEvent* event) {
    TintedBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        paintIcons();
    }
}

void BookingFormPasteBox::paintIcons() {
    const QColor ink = palette().color(QPalette::WindowText);
    m_title->setIcon(MaterialIcons::icon(u"content_paste", ink));
    m_arrow->setIcon(MaterialIcons::icon(isOpen() ? u"expand_less" : u"expand_more", ink));
}

void BookingFormPasteBox::showFill(const QString& message, const QStringList& unplaced) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    // Each fill starts without the old note. Deleting the widget also takes it out of the layout,
    // and deleting null on the first call does nothing; the reset keeps unplacedNote() from
    // returning a deleted widget when every line was placed.
    delete m_note;
    m_note = nullptr;
    if (!unplaced.isEmpty()) {
        // Two unplaced lines "a" and "b" read "Could not place: a / b. Check the fields below."
        m_note = new InfoNote(QStringLiteral("Could not place: ") + unplaced.join(QStringLiteral(" / ")) +
                                  QStringLiteral(". Check the fields below."),
                              MaterialIcons::icon(u"help_outline"), AppColors::warning(), m_body);
        m_body->layout()->addWidget(m_note);
    }
}

QString BookingFormPasteBox::message() const { return m_message->text(); }

}  // namespace zelmo
