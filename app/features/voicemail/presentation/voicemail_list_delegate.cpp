/*
 * Draws each mailbox row directly from the model's message, and sizes the rows to match.
 * sizeHint() reserves a fixed height, and paint() fills it from the background up: tint,
 * separator, icon, the age column on the right, then name and subtitle in the space between.
 * subtitleLines() does the wrapping for paint() and caps the line count that sizeHint() allows
 * for. Both use the same fonts and paddings, so a change to one must be made in the other.
 */
#include "features/voicemail/presentation/voicemail_list_delegate.h"

#include "features/voicemail/presentation/voicemail_list_model.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/typography.h"

#include <QPainter>
#include <QTextLayout>

namespace zelmo {
namespace {

constexpr int kPadding = 12;
constexpr int kEdge = 16;
constexpr int kRowIcon = 22;
constexpr int kSmallIcon = 16;
constexpr int kTrailing = 44;

QFont titleFont(const QFont& base, bool unread) {
    QFont font = base;
    font.setWeight(unread ? QFont::ExtraBold : QFont::DemiBold);
    return font;
}

}  // namespace

VoicemailListDelegate::VoicemailListDelegate(const VoicemailListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

QSize VoicemailListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Measures with the heavier unread font whatever the message's state, so a row keeps its
    // height when it is read. With a title height of 20 and a caption line spacing of 16, the row
    // is 12 + 20 + 2 + 48 + 12 = 94 pixels, even if its subtitle is short.
    const QFontMetrics title(titleFont(option.font, true));
    const QFontMetrics caption(Typography::caption());
    return {300, kPadding + title.height() + 2 + kSubtitleLines * caption.lineSpacing() + kPadding};
}

QStringList VoicemailListDelegate::subtitleLines(const QString& number, const QString& summary, const QFont& font,
                                                 int width) {
    const QFontMetrics metrics(font);
    QStringList lines{metrics.elidedText(number, Qt::ElideRight, width)};
    QTextLayout layout(summary, font);
    layout.beginLayout();
    // Each line needs its width set before the next is created, because that decides where the
    // next one starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The number already fills the first entry. The first wrapped line of the summary makes
        // two, so the second one meets this test, takes all remaining text and ends the loop.
        if (lines.size() == kSubtitleLines - 1) {
            // The last line takes the rest of the text and is cut to fit.
            lines << metrics.elidedText(summary.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << summary.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void VoicemailListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The index must be a current row of m_model, since message() does a checked lookup that
    // throws when out of range.
    const Voicemail& message = m_model.message(index.row());
    const QPalette& palette = option.palette;
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Selection comes from the model and not from the view's own state flag. It wins over hover,
    // so a selected row under the mouse gets only the brand tint.
    if (m_model.isSelected(index.row())) {
        painter->fillRect(row, AppColors::withOpacity(AppColors::brand(), 0.12));
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(row, AppColors::withOpacity(palette.color(QPalette::Text), 0.04));
    }
    // The last row gets no separator line.
    if (index.row() + 1 < m_model.rowCount()) {
        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), palette.color(QPalette::Mid));
    }

    const bool unread = !message.isRead;
    const QFont title = titleFont(option.font, unread);
    const QFontMetrics titleMetrics(title);
    const QIcon icon = unread ? MaterialIcons::icon(u"mail_outline", AppColors::brand())
                              : MaterialIcons::icon(u"voicemail", AppColors::muted());
    icon.paint(painter, QRect(row.left() + kEdge, row.top() + kPadding, kRowIcon, kRowIcon));

    const QFont caption = Typography::caption();
    const QFontMetrics captionMetrics(caption);
    const int trailingLeft = row.right() - kEdge - kTrailing;
    const QString age = m_model.age(index.row());
    painter->setFont(caption);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(QRect(trailingLeft, row.top() + kPadding, kTrailing, captionMetrics.height()),
                      Qt::AlignRight | Qt::AlignVCenter, age);
    if (message.needsCallback()) {
        MaterialIcons::icon(u"phone_callback", AppColors::warning())
            .paint(painter, QRect(row.right() - kEdge - kSmallIcon, row.top() + kPadding + captionMetrics.height() + 6,
                                  kSmallIcon, kSmallIcon));
    }

    const int textLeft = row.left() + kEdge + kRowIcon + 14;
    // Text runs from after the icon to 8 pixels before the age column. For a 300 pixel row
    // starting at 0, trailingLeft is 299 - 16 - 44 = 239 and textLeft is 52, which leaves 179. A
    // very narrow row gives 0 instead of a negative width.
    const int textWidth = std::max(0, trailingLeft - 8 - textLeft);
    painter->setFont(title);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(textLeft, row.top() + kPadding, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(message.displayName(), Qt::ElideRight, textWidth));
    painter->setFont(caption);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    int top = row.top() + kPadding + titleMetrics.height() + 2;
    for (const QString& line : subtitleLines(message.fromNumber, message.summaryLine(), caption, textWidth)) {
        painter->drawText(QRect(textLeft, top, textWidth, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += captionMetrics.lineSpacing();
    }
    painter->restore();
}

}  // namespace zelmo
