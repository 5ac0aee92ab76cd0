#include "shared/widgets/plain_text_limit.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace zelmo {

PlainTextLimit* PlainTextLimit::apply(QPlainTextEdit* box, int characters) {
    auto* limit = box->findChild<PlainTextLimit*>(QString(), Qt::FindDirectChildrenOnly);
    if (limit) {
        limit->m_characters = characters;
        limit->enforce();
        return limit;
    }
    return new PlainTextLimit(box, characters);
}

int PlainTextLimit::of(const QPlainTextEdit* box) {
    const auto* limit = box->findChild<PlainTextLimit*>(QString(), Qt::FindDirectChildrenOnly);
    return limit ? limit->m_characters : 0;
}

PlainTextLimit::PlainTextLimit(QPlainTextEdit* box, int characters)
    : QObject(box), m_box(box), m_characters(characters) {
    connect(box, &QPlainTextEdit::textChanged, this, &PlainTextLimit::enforce);
    enforce();
}

void PlainTextLimit::enforce() {
    const QString text = m_box->toPlainText();
    const qsizetype excess = text.size() - m_characters;
    if (excess > 0) {
        // What went in last sits just before the caret; text set as a whole leaves the caret at its
        // start, and then its end goes.
        QTextCursor cursor = m_box->textCursor();
        const int caret = cursor.position();
        if (caret >= excess) {
            cursor.setPosition(caret - int(excess));
            cursor.setPosition(caret, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(m_characters);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        // One edit with the one that overflowed, so undoing it does not bring the excess back alone.
        cursor.joinPreviousEditBlock();
        cursor.removeSelectedText();
        cursor.endEditBlock();
        if (caret >= excess) {
            m_box->setTextCursor(cursor);
        }
    }
    const bool reached = m_box->toPlainText().size() >= m_characters;
    if (reached != m_reached) {
        m_reached = reached;
        emit reachedChanged(reached);
    }
}

}  // namespace zelmo
