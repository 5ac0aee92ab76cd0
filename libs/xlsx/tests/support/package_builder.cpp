/*
 * Assembles ZIP archives in memory. The two add methods compress their input straight away and
 * append an entry holding the name, raw deflate data, checksum and size. build() walks those
 * entries in the order they were added, writing headers and data to one buffer and directory
 * records to another, then joins the two and closes with the end record. The uncompressed size in
 * the headers is whatever the entry carries, so it can differ from what the data inflates to.
 */
#include "package_builder.h"

#include <QtEndian>

#include <zlib.h>

#include <stdexcept>

namespace zelmo::xlsx::testing {

namespace {

// Raw deflate of `input`; `flush` Z_FINISH ends the stream, Z_FULL_FLUSH leaves it open at a byte
// boundary with no back-references, so the output can be repeated.
QByteArray deflateRaw(const QByteArray& input, int flush) {
    z_stream stream{};
    // Window bits of -15 ask zlib for a bare deflate stream without its own header and trailer,
    // which is the form a ZIP entry holds.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflate is called just once below, with no loop to hand it more space, so the buffer is
    // sized for the whole output up front.
    QByteArray out(int(deflateBound(&stream, uLong(input.size())) + 64), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, flush);
    // The buffer was never initialized, so what lies past the bytes zlib wrote must be cut off.
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

quint32 crcOf(const QByteArray& data) {
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

void put16(QByteArray& out, quint16 value) {
    // ZIP integers are stored low byte first: 0x0800 is appended as 00 08 on any host.
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void put32(QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

}  // namespace

PackageBuilder& PackageBuilder::add(const QString& name, const QByteArray& content) {
    // The checksum and size describe the content before compression; build() takes the compressed
    // size from the data itself.
    m_entries.append({name.toUtf8(), deflateRaw(content, Z_FINISH), crcOf(content), quint32(content.size())});
    return *this;
}

PackageBuilder& PackageBuilder::addRepeated(const QString& name, const QByteArray& unit, int repeats,
                                            quint32 declaredSize) {
    const QByteArray block = deflateRaw(unit, Z_FULL_FLUSH);
    QByteArray data;
    // The two extra bytes hold the empty final block, which deflates to 03 00.
    data.reserve(block.size() * repeats + 2);
    uLong crc = 0;
    const uLong unitCrc = crcOf(unit);
    for (int i = 0; i < repeats; ++i) {
        data.append(block);
        // Works out the checksum of the joined bytes from two checksums and the second one's
        // length. Starting from 0, the checksum of no bytes, the first pass gives unitCrc.
        crc = crc32_combine(crc, unitCrc, z_off_t(unit.size()));
    }
    data.append(deflateRaw(QByteArray(), Z_FINISH));  // the final, empty block
    // The checksum is the true one, so a false declaredSize is the sole mismatch in the entry.
    m_entries.append({name.toUtf8(), data, quint32(crc), declaredSize});
    return *this;
}

QByteArray PackageBuilder::build() const {
    QByteArray out;
    QByteArray directory;
    for (const Entry& entry : m_entries) {
        // Taken before the entry adds anything to the output, because the directory record must
        // point at the start of its local header.
        const quint32 offset = quint32(out.size());
        // Both headers share a run of fields in the same order, so one body writes them and the
        // central one adds its extra fields in between.
        for (QByteArray* header : {&out, &directory}) {
            const bool central = header == &directory;
            put32(*header, central ? 0x02014b50 : 0x04034b50);
            if (central) {
                put16(*header, 20);  // made by
            }
            put16(*header, 20);      // version needed
            put16(*header, 0x0800);  // UTF-8 names
            put16(*header, 8);       // deflate
            put16(*header, 0);       // time
            put16(*header, 0x21);    // date: 1 January 1980
            put32(*header, entry.crc);
            put32(*header, quint32(entry.data.size()));
            put32(*header, entry.size);
            put16(*header, quint16(entry.name.size()));
            put16(*header, 0);  // extra field
            if (central) {
                put16(*header, 0);  // comment
                put16(*header, 0);  // disk
                put16(*header, 0);  // internal attributes
                put32(*header, 0);  // external attributes
                put32(*header, offset);
            }
            header->append(entry.name);
        }
        out.append(entry.data);
    }
    // Must be read before the directory is appended, or it would point past it.
    const quint32 directoryOffset = quint32(out.size());
    out.append(directory);
    // The end record: two disk numbers, the entry count for this disk and for the archive, the
    // directory's size and offset, and an empty comment. The counts are 16 bits wide, so they hold
    // up to 65,535 entries.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(m_entries.size()));
    put16(out, quint16(m_entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

}  // namespace zelmo::xlsx::testing
