/*
 * Stacks the records into one column with dividers between them and wraps the column in a section
 * card. Widgets are made without a parent and get one when they are added to a layout.
 */
#include "features/membership/presentation/widgets/record_list.h"

#include "shared/widgets/divider_line.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Builds one line: the two texts above each other, then the optional control.
QWidget* lineWidget(const RecordList::Line& line) {
    auto* widget = new QWidget;
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // However long a name someone typed, the line keeps its width and its buttons: two lines at most,
    // cut, with the whole text in the tool tip.
    auto* title = new ElidedLabel(line.title, 2);
    title->setFont(Typography::strong());
    title->breakLongWords();
    auto* subtitle = new ElidedLabel(line.subtitle, 2);
    Typography::setMuted(subtitle);
    subtitle->breakLongWords();
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // The stretch factor gives the texts the spare width, so the control sits at the far end of
    // the line.
    row->addLayout(texts, 1);
    // Adding the control to the row makes it a child of this line, so it goes when the list goes,
    // and the same Line cannot serve a second list.
    if (line.trailing) {
        row->addWidget(line.trailing, 0, Qt::AlignVCenter);
    }
    return widget;
}

}  // namespace

RecordList::RecordList(const QList<Line>& lines, QWidget* parent) : QWidget(parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Dividers go only between lines: three lines get two, a single line or an empty list
        // none.
        if (i > 0) {
            column->addWidget(new DividerLine);
        }
        column->addWidget(lineWidget(lines[i]));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(content, QMargins(0, 4, 0, 4)));
}

}  // namespace zelmo
