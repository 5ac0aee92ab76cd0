#pragma once

#include <QChar>
#include <QString>

namespace zelmo {

// Short texts written one after another into large blocks, each handed out as a QString that shares
// its block instead of owning an allocation of its own. A table of a million cells then costs a few
// hundred allocations, not a million. A block lives as long as any string taken from it.
//
// Every string is followed by a NUL in the block, as QString keeps its data, so utf16() and friends
// stay terminated. Strings taken from a block never write into it while shared: QString copies on
// write, and once a string is the block's last holder the text after it belongs to nobody.
class TextArena {
public:
    // Where to write at most `length` UTF-16 units (and room for the terminator after them). Valid
    // until the next call.
    QChar* reserve(qsizetype length);
    // The text at [begin, end) of the space last reserved, as a string sharing the block.
    QString take(QChar* begin, QChar* end);

private:
    static constexpr qsizetype kBlockUnits = 32 * 1024;

    QString m_block;
    QChar* m_free = nullptr;
    qsizetype m_left = 0;
};

}  // namespace zelmo
