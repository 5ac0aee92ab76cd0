/*
 * Sizes and paints the rows of a contact list view. Both overrides use only the row number of the
 * index and look that row up in the ContactListModel given at construction, so the view must show
 * that very model, not a proxy that reorders it, and the model must outlive the delegate. The
 * entry returned tells a heading, a contact and the empty room at the end apart.
 */
#include "features/contacts/presentation/contact_list_delegate.h"

#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/phone.h"
#include "features/contacts/presentation/contact_list_entries.h"
#include "features/contacts/presentation/contact_list_model.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/typography.h"

#include <QPainter>

namespace zelmo {
namespace {

constexpr int kSideMargin = 16;
constexpr int kTextGap = 14;

}  // namespace

ContactListDelegate::ContactListDelegate(const ContactListModel& model, Subtitle subtitle, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_subtitle(subtitle) {}

QSize ContactListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ContactListEntry* entry = m_model.entry(index.row());
    // A row without an entry is the room at the end: 90 pixels, against 32 for a heading and 72
    // for a contact.
    const int height = !entry ? ContactListModel::kBottomRoom : entry->heading ? kHeadingHeight : kRowHeight;
    return {option.rect.width(), height};
}

void ContactListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ContactListEntry* entry = m_model.entry(index.row());
    if (!entry) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect area = option.rect.adjusted(kSideMargin, 0, -kSideMargin, 0);
    const QColor muted = option.palette.color(QPalette::PlaceholderText);
    if (entry->heading) {
        painter->setFont(Typography::overline());
        painter->setPen(muted);
        // The rectangle loses 8 pixels at its top, so the letter is centred in the lower 24 of the
        // 32 and sits closer to the names it heads.
        painter->drawText(area.adjusted(0, 8, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, *entry->heading);
        painter->restore();
        return;
    }
    if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(option.rect, option.palette.color(QPalette::AlternateBase));
    }
    // Not null here: the row has an entry and it is not a heading, which is when contact() returns
    // one.
    const Contact& contact = *m_model.contact(index.row());
    const QString name = contact.displayName();
    // QRect::center() rounds down, hence the + 1: in a 72 pixel row starting at 0 the centre is
    // 35, the circle starts at 35 - 27 + 1 = 9 and leaves 9 pixels above and below.
    const QRect avatar(area.left(), area.center().y() - kAvatarRadius + 1, 2 * kAvatarRadius, 2 * kAvatarRadius);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ContactListEntries::avatarColor(name));
    painter->drawEllipse(avatar);
    QFont initials = Typography::strong();
    painter->setFont(initials);
    painter->setPen(AppColors::onColor());
    painter->drawText(avatar, Qt::AlignCenter, Fmt::initials(name));

    const QRect text(avatar.right() + kTextGap, area.top(), area.right() - avatar.right() - kTextGap, area.height());
    const QString subtitle = m_subtitle == Subtitle::company ? contact.company.value_or(QString())
                                                            : Phone::format(contact.phonePrimary);
    const QFont title = Typography::strong();
    const QFont caption = Typography::caption();
    const QFontMetrics titleMetrics(title);
    const QFontMetrics captionMetrics(caption);
    // Name and subtitle are centred as one block; without a subtitle the name is centred alone.
    const int block = titleMetrics.height() + (subtitle.isEmpty() ? 0 : 2 + captionMetrics.height());
    QRect line(text.left(), text.center().y() - block / 2 + 1, text.width(), titleMetrics.height());
    painter->setFont(title);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(name, Qt::ElideRight, line.width()));
    if (!subtitle.isEmpty()) {
        // bottom() is the name's last pixel row, so + 3 leaves the 2 free rows counted in block.
        line = QRect(text.left(), line.bottom() + 3, text.width(), captionMetrics.height());
        painter->setFont(caption);
        painter->setPen(muted);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(subtitle, Qt::ElideRight, line.width()));
    }
    painter->restore();
}

}  // namespace zelmo
