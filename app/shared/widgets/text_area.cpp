/*
 * Stacks an optional caption, a fixed-height plain text box and an optional helper line in one
 * column. The text lives only in the box, which text() and setText() read and write directly. The
 * limit note is made on the first setMaxLength() call and goes last in the column.
 */
#include "shared/widgets/text_area.h"

#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/typography.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {

TextArea::TextArea(const QString& label, int lines, const QString& helper, QWidget* parent)
    : QWidget(parent), m_input(new QPlainTextEdit) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!label.isEmpty()) {
        auto* caption = new PlainLabel(label);
        caption->setFont(Typography::strong());
        caption->setBuddy(m_input);
        column->addWidget(caption);
    }
    m_input->setTabChangesFocus(true);
    const QFontMetrics metrics(m_input->font());
    // With a document margin of 4 and a frame of 1 this is 18, so three lines at a spacing of 16
    // make the box 66 high.
    const int frame = 2 * (int(m_input->document()->documentMargin()) + m_input->frameWidth()) + 8;
    m_input->setFixedHeight(metrics.lineSpacing() * std::max(1, lines) + frame);
    column->addWidget(m_input);
    if (!helper.isEmpty()) {
        auto* help = new PlainLabel(helper);
        help->setFont(Typography::caption());
        help->setWordWrap(true);
        Typography::setMuted(help);
        column->addWidget(help);
    }
}

QString TextArea::text() const {
    return m_input->toPlainText();
}

void TextArea::setText(const QString& text) {
    m_input->setPlainText(text);
}

void TextArea::setMaxLength(int characters) {
    if (!m_limitNote) {
        m_limitNote = new PlainLabel;
        m_limitNote->setFont(Typography::caption());
        Typography::setMuted(m_limitNote);
        m_limitNote->hide();
        layout()->addWidget(m_limitNote);
    }
    m_limitNote->setText(QStringLiteral("At most %1 characters").arg(characters));
    PlainTextLimit* limit = PlainTextLimit::apply(m_input, characters);
    // A repeated call that gets the same limit object back must not connect it twice.
    connect(limit, &PlainTextLimit::reachedChanged, m_limitNote, &QWidget::setVisible, Qt::UniqueConnection);
    // The text may already be at the limit, before any change is signalled.
    m_limitNote->setVisible(m_input->toPlainText().size() >= characters);
}

}  // namespace zelmo
