/*
 * Lays out a grid of hand-painted keys and turns presses on them into characters for one callback.
 * Both ordinary clicks and the timed hold on "0" go through press(), which makes the final choice
 * of character, so a programmatic press takes the same path as a real one. The options are copied
 * into the keypad and each key at construction, and both layout and painting take their measures
 * from the look that the key height selects. The callback must be set, and a clock given in the
 * options must outlive the keypad.
 */
#include "features/softphone/presentation/widgets/calling_keypad.h"

#include "shared/widgets/app_colors.h"

#include "base/clock.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPainter>

#include <algorithm>

namespace zelmo {
namespace {

struct KeyFace {
    const char* key;
    const char* letters;
};

// The order is the layout: the constructor fills the grid row by row from this table.
constexpr KeyFace kKeys[] = {{"1", ""},    {"2", "ABC"}, {"3", "DEF"},  {"4", "GHI"}, {"5", "JKL"}, {"6", "MNO"},
                             {"7", "PQRS"}, {"8", "TUV"}, {"9", "WXYZ"}, {"*", ""},    {"0", "+"},   {"#", ""}};

constexpr int kLongPressMs = 500;

// How keys sit and shade: keys sharing the space stand apart with rounder corners; keys of a set
// height keep a margin inside their cell instead and shade more lightly.
struct KeyLook {
    int gap;
    // Distance from the widget's edge to the outline's centre. With the fixed look, 2.5 leaves 2
    // clear pixels outside the one-pixel pen, so neighbouring faces stand 2 + 4 + 2 = 8 pixels
    // apart.
    qreal inset;
    qreal maxRadius;
    qreal hoverTint;
    qreal downTint;
};

constexpr KeyLook kSharedLook{10, 0.5, 14, 0.08, 0.16};
constexpr KeyLook kFixedLook{4, 2.5, 10, 0.06, 0.12};

const KeyLook& lookOf(const CallingKeypad::Options& options) { return options.keyHeight > 0 ? kFixedLook : kSharedLook; }

// One key, whose text() is the character it dials; the keypad's wiring and key() lookup both rely
// on that text. The letters are empty when the option is off, and that emptiness alone drops them
// from the accessible name and the painting.
class Key : public QAbstractButton {
public:
    Key(const KeyFace& face, const CallingKeypad::Options& options, QWidget* parent)
        : QAbstractButton(parent),
          m_letters(options.letters ? QString::fromLatin1(face.letters) : QString()),
          m_options(options) {
        setText(QString::fromLatin1(face.key));
        setAccessibleName(m_letters.isEmpty() ? QStringLiteral("Dial ") + text()
                                              : QStringLiteral("Dial %1, %2").arg(text(), m_letters));
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the key when the pointer enters or leaves, which the hover tint in
        // paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
        if (options.keyHeight > 0) {
            setFixedHeight(options.keyHeight);
            setMinimumWidth(56);
        } else {
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            setMinimumSize(48, 36);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = m_options.dark ? AppColors::onColor() : palette().color(QPalette::WindowText);
        const KeyLook& look = lookOf(m_options);
        const QRectF box = QRectF(rect()).adjusted(look.inset, look.inset, -look.inset, -look.inset);
        const QColor face = m_options.dark ? AppColors::withOpacity(AppColors::onColor(), 0.1) : palette().color(QPalette::Button);
        painter.setPen(m_options.dark ? Qt::NoPen : QPen(palette().color(QPalette::Mid), 1));
        painter.setBrush(isDown()       ? AppColors::withOpacity(ink, look.downTint)
                         : underMouse() ? AppColors::withOpacity(ink, look.hoverTint)
                                        : face);
        // Small keys cap the radius at half their side. A fixed key 24 pixels high has a box of
        // 19, so 9.5 is used instead of 10; a shared key 36 high has 17.5 to spare and gets 14.
        const qreal radius = std::min({box.height() / 2.0, box.width() / 2.0, look.maxRadius});
        painter.drawRoundedRect(box, radius, radius);

        QFont digit = font();
        digit.setPointSizeF(m_options.compact ? 15 : 19);
        digit.setWeight(QFont::DemiBold);
        QFont letters = font();
        letters.setPointSizeF(m_options.compact ? 6.5 : 7.5);
        letters.setWeight(QFont::DemiBold);
        letters.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        const QFontMetrics digitMetrics(digit);
        const QFontMetrics letterMetrics(letters);
        // Digit and letters are centred as one block, with the letters pulled up 4 pixels into the
        // digit's line. For line heights of 30 and 12 in a key 60 high, the block is 38, top is
        // 11, and the letters span 37 to 49, leaving 11 below. The same 4 is subtracted again
        // where the letters are drawn.
        const int block = digitMetrics.height() + (m_letters.isEmpty() ? 0 : letterMetrics.height() - 4);
        const int top = (height() - block) / 2;
        painter.setFont(digit);
        painter.setPen(ink);
        painter.drawText(QRect(0, top, width(), digitMetrics.height()), Qt::AlignCenter, text());
        if (!m_letters.isEmpty()) {
            painter.setFont(letters);
            painter.setPen(m_options.dark ? AppColors::withOpacity(AppColors::onColor(), 0.6) : AppColors::muted());
            painter.drawText(QRect(0, top + digitMetrics.height() - 4, width(), letterMetrics.height()), Qt::AlignCenter,
                             m_letters);
        }
    }

private:
    QString m_letters;
    CallingKeypad::Options m_options;
};

}  // namespace

CallingKeypad::CallingKeypad(Options options, std::function<void(QString)> onKey, QWidget* parent)
    : QWidget(parent), m_options(options), m_onKey(std::move(onKey)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(lookOf(options).gap);
    int index = 0;
    for (const KeyFace& face : kKeys) {
        auto* key = new Key(face, options, this);
        // Three columns: "0" is at index 10, so it lands in row 3, column 1, counting from zero.
        grid->addWidget(key, index / 3, index % 3);
        ++index;
        const QString character = key->text();
        if (options.plusOnHold && character == QLatin1String("0")) {
            // A hold on "0" gives "+"; the release after it is not a tap.
            connect(key, &QAbstractButton::pressed, this, [this] {
                Clock& clock = m_options.clock ? *m_options.clock : Clock::system();
                m_hold = clock.singleShot(std::chrono::milliseconds(kLongPressMs), [this] { press(QStringLiteral("0"), true); });
            });
            connect(key, &QAbstractButton::released, this, [this] {
                // A timer still running means the hold time hasn't passed: released after 200 ms,
                // the key gives "0"; after 700 ms, "+" was already sent at 500 and nothing more
                // follows. This must be read before the reset below empties m_hold.
                const bool tapped = m_hold && m_hold->isActive();
                m_hold.reset();
                if (tapped) {
                    press(QStringLiteral("0"));
                }
            });
        } else {
            connect(key, &QAbstractButton::clicked, this, [this, character] { press(character); });
        }
    }
}

// Finds the key by exact text among the child buttons and gives nullptr when none matches. The
// keypad keeps ownership.
QWidget* CallingKeypad::key(const QString& character) const {
    for (auto* key : findChildren<QAbstractButton*>()) {
        if (key->text() == character) {
            return key;
        }
    }
    return nullptr;
}

void CallingKeypad::press(const QString& character, bool longPress) {
    // The long-press flag matters for "0" with plusOnHold alone; press("5", true) still sends "5".
    // The character isn't checked against the twelve keys.
    m_onKey(longPress && m_options.plusOnHold && character == QLatin1String("0") ? QStringLiteral("+") : character);
}

}  // namespace zelmo
