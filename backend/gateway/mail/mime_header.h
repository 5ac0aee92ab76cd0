#pragma once

#include <QByteArray>
#include <QString>

namespace zelmo::gateway {

// Header values that cannot leave their header: every text that goes into a header line passes
// through here, so no value can end a line, add a header or reshape a parameter.
class MimeHeader {
public:
    // Each run of control characters (CR, LF, tabs and the rest) becomes one space; ends trimmed.
    static QString singleLine(const QString& value);
    // Unstructured text (a subject): as it is when printable ASCII, else RFC 2047 encoded words,
    // folded so that no line passes 78 characters.
    static QByteArray text(const QString& value);
    // `"Name" <address>` (the name as encoded words when not ASCII), or the bare address without a name.
    static QByteArray mailbox(const QString& name, const QString& address);
    // One parameter for Content-Type or Content-Disposition, with its leading ";": quoted when the
    // value is short printable ASCII, else in RFC 2231 form (UTF-8, percent-encoded, split into
    // numbered pieces on lines of their own).
    static QByteArray parameter(const char* name, const QString& value);
    // The media type when it is a plain type/subtype of token characters, else application/octet-stream.
    static QByteArray mediaType(const QString& value);
};

}  // namespace zelmo::gateway
