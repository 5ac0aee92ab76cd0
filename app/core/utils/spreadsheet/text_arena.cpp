#include "core/utils/spreadsheet/text_arena.h"

#include <algorithm>

namespace zelmo {

QChar* TextArena::reserve(qsizetype length) {
    if (length + 1 > m_left) {
        // A text longer than a block gets a block of its own size. The previous block stays with the
        // strings already taken from it.
        const qsizetype units = std::max(kBlockUnits, length + 1);
        m_block = QString(units, Qt::Uninitialized);
        m_free = m_block.data();  // detached: nothing shares the new block yet
        m_left = units;
    }
    return m_free;
}

QString TextArena::take(QChar* begin, QChar* end) {
    if (begin == end) {
        return {};
    }
    *end = QChar();
    QString::DataPointer& block = m_block.data_ptr();
    block.d_ptr()->ref();
    QString text(QString::DataPointer(block.d_ptr(), reinterpret_cast<char16_t*>(begin), end - begin));
    m_left -= end + 1 - m_free;
    m_free = end + 1;
    return text;
}

}  // namespace zelmo
