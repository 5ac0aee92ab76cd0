/*
 * Measures and paints a number card straight from the NumberCard in the model, without a widget
 * per row. sizeHint() adds up the heights of the same blocks, in the same order, that paint()
 * steps through with `y`: number, caller-ID name, two destinations, facts and warning. A change to
 * a height or gap in one has to be made in the other, or the content no longer fits its row. The
 * facts and the warning depend on the width, so both methods take their heights from shared
 * helpers.
 */
#include "features/routing/presentation/widgets/number_card_delegate.h"

#include "core/theme/icon_size.h"

#include "features/routing/presentation/widgets/number_card_model.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/typography.h"

#include <QAbstractItemView>
#include <QPainter>

namespace zelmo {
namespace {

constexpr int kFactIcon = 14;
constexpr int kLineHeight = 22;
constexpr int kWarningPadding = 10;
constexpr int kFactGap = 16;
constexpr qreal kRadius = 8;

int textFlags() {
    return Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
}

void drawIcon(QPainter* painter, const QIcon& icon, int x, int centreY, int size) {
    // Centred on the line: a 14 pixel icon around 11 in a 22 pixel line runs from 4 to 18.
    icon.paint(painter, QRect(x, centreY - size / 2, size, size));
}

// The facts flow left to right and wrap; gives the height they take.
int layOutFacts(QPainter* painter, const NumberCard& card, const QFont& font, const QColor& colour, QRect area) {
    // A null painter makes this a pure measurement, so sizeHint() and paint() share one wrapping
    // rule. With 200 pixels of room and facts 80 wide, the first two start at 0 and 96; the third
    // would start at 192 and wraps, which gives a height of 20 + 22 = 42.
    const QFontMetrics metrics(font);
    int x = area.left();
    int y = area.top();
    for (const NumberCard::Fact& fact : card.facts()) {
        const int width = kFactIcon + 4 + metrics.horizontalAdvance(fact.text);
        // The first fact of a line stays even when it is too wide, since wrapping it would just
        // leave an empty line above.
        if (x > area.left() && x + width > area.right()) {
            x = area.left();
            y += kLineHeight - 2;
        }
        if (painter) {
            drawIcon(painter, MaterialIcons::icon(fact.glyph, colour), x, y + kLineHeight / 2, kFactIcon);
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(QRect(x + kFactIcon + 4, y, width, kLineHeight), textFlags(), fact.text);
        }
        x += width + kFactGap;
    }
    return y + kLineHeight - area.top();
}

}  // namespace

// The cast is unchecked: the index must come straight from a NumberCardModel, so a proxy model
// between view and delegate would break it. The reference points into the model and holds until
// its cards are replaced.
const NumberCard& NumberCardDelegate::cardOf(const QModelIndex& index) {
    return static_cast<const NumberCardModel*>(index.model())->card(index.row());
}

int NumberCardDelegate::warningTextHeight(const NumberCard& card, const QFont& font, int width) {
    if (!card.warnsOfUnusedAfterHours()) {
        return 0;
    }
    // Takes off the card's and the note's padding on both sides, the icon and the 8 pixels after
    // it. The floor of 40 keeps the width positive in a very narrow list, and the 10000 is just
    // ample height for the wrapped text.
    const int textWidth = width - 2 * kPadding - 2 * kWarningPadding - IconSize::small - 8;
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(40, textWidth), 10000), Qt::TextWordWrap,
                                           NumberCard::kUnusedAfterHoursWarning).height();
}

QSize NumberCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const NumberCard& card = cardOf(index);
    // Cards are as wide as the list.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The viewport's width leaves out a visible vertical scroll bar. Without a view the option's
    // width is used, but at least 320.
    const int width = view ? view->viewport()->width() : std::max(option.rect.width(), 320);
    // Without a caller-ID name or warning and with one line of facts, the sum is 38 + 52 + 28 + 28
    // = 146 pixels, the last 28 being the bottom padding and the gap.
    int height = kPadding + kLineHeight;  // the number
    if (card.callerIdName()) {
        height += kLineHeight - 4;
    }
    height += 8 + 2 * kLineHeight;  // the two destinations
    height += 6 + layOutFacts(nullptr, card, Typography::caption(), {}, QRect(kPadding, 0, width - 2 * kPadding, 0));
    if (const int warning = warningTextHeight(card, Typography::caption(), width)) {
        height += 10 + warning + 2 * kWarningPadding;
    }
    return QSize(width, height + kPadding + kGap);
}

void NumberCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const NumberCard& card = cardOf(index);
    const QPalette& colours = option.palette;
    // The view uses this painter for the other cards too, so pen, brush, font and render hint have
    // to be put back at the end; an early return in between would skip that.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The gap at the bottom of the row stays unpainted and separates the cards. The extra pixel
    // leaves room for the outline, which the half-pixel shift below puts on pixel centres so that
    // it stays sharp.
    const QRect box = option.rect.adjusted(0, 0, -1, -kGap - 1);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->setPen(QPen(hovered ? colours.color(QPalette::Highlight) : colours.color(QPalette::Mid), 1));
    painter->setBrush(colours.color(QPalette::Base));
    painter->drawRoundedRect(QRectF(box).translated(0.5, 0.5), kRadius, kRadius);

    const QColor text = colours.color(QPalette::Text);
    const QColor muted = AppColors::muted();
    const int left = box.left() + kPadding;
    const int right = box.right() - kPadding;
    int y = box.top() + kPadding;

    QFont title = Typography::strong();
    title.setBold(true);
    painter->setFont(title);
    painter->setPen(text);
    // Stops short of the pencil at the right edge.
    painter->drawText(QRect(left, y, right - left - IconSize::small - 8, kLineHeight), textFlags(), card.title());
    drawIcon(painter, MaterialIcons::icon(u"edit", muted), right - IconSize::small, y + kLineHeight / 2, IconSize::small);
    y += kLineHeight;
    const QFont caption = Typography::caption();
    // Tested for presence, as in sizeHint(): a name that is set but empty still takes its line.
    if (card.callerIdName()) {
        painter->setFont(caption);
        painter->setPen(muted);
        painter->drawText(QRect(left, y, right - left, kLineHeight - 4), textFlags(),
                          QFontMetrics(caption).elidedText(*card.callerIdName(), Qt::ElideRight, right - left));
        y += kLineHeight - 4;
    }
    y += 8;
    const QFont body = Typography::body();
    // The label column has a fixed width, so the icons and texts of both lines start at the same
    // x.
    for (const NumberCard::Destination* line : {&card.duringHours(), &card.afterHours()}) {
        painter->setFont(caption);
        painter->setPen(muted);
        painter->drawText(QRect(left, y, kLabelWidth, kLineHeight), textFlags(), line->label);
        // A destination without a type gets the "remove" glyph instead of a routing icon.
        const QString glyph = line->type ? line->type->icon() : QStringLiteral("remove");
        drawIcon(painter, MaterialIcons::icon(glyph, AppColors::brand()), left + kLabelWidth, y + kLineHeight / 2, IconSize::small);
        const int textLeft = left + kLabelWidth + IconSize::small + 8;
        painter->setFont(body);
        painter->setPen(text);
        painter->drawText(QRect(textLeft, y, right - textLeft, kLineHeight), textFlags(),
                          QFontMetrics(body).elidedText(line->text, Qt::ElideRight, right - textLeft));
        y += kLineHeight;
    }
    y += 6;
    y += layOutFacts(painter, card, caption, muted, QRect(left, y, right - left, 0));
    // Zero means no warning, and the note and the gap above it are left out.
    if (const int warning = warningTextHeight(card, caption, option.rect.width())) {
        y += 10;
        const QColor amber = AppColors::warning();
        const QRect note(left, y, right - left, warning + 2 * kWarningPadding);
        painter->setPen(QPen(AppColors::withOpacity(amber, 0.35), 1));
        painter->setBrush(AppColors::withOpacity(amber, 0.12));
        painter->drawRoundedRect(QRectF(note).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        drawIcon(painter, MaterialIcons::icon(u"warning", amber), note.left() + kWarningPadding,
                 note.top() + kWarningPadding + IconSize::small / 2, IconSize::small);
        painter->setFont(caption);
        painter->setPen(text);
        const int textLeft = note.left() + kWarningPadding + IconSize::small + 8;
        // Must use the caption font and word wrap, because `warning` was measured with them.
        painter->drawText(QRect(textLeft, note.top() + kWarningPadding, note.right() - kWarningPadding - textLeft, warning),
                          Qt::TextWordWrap, NumberCard::kUnusedAfterHoursWarning);
    }
    painter->restore();
}

}  // namespace zelmo
