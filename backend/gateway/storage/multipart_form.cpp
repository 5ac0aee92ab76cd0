/*
 * Splits an upload body into parts held in memory and picks the file or a field from them. parse()
 * takes the boundary from the content type, then steps from delimiter to delimiter; any break in
 * the layout discards the whole form. The same quote-aware parameter splitting serves the content
 * type and each part's disposition header. file() and field() search the parts in body order.
 */
#include "storage/multipart_form.h"

#include <QList>

namespace zelmo::gateway {
namespace {

// "a; b=\"x;y\"; c=d" split at the semicolons outside quotes.
QList<QByteArray> splitParameters(const QByteArray& header) {
    QList<QByteArray> items;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const char c = header[i];
        // An escaped character is copied together with its backslash, so an escaped quote does not
        // end the quoted text; parameter() drops the backslash later.
        if (quoted && c == '\\' && i + 1 < header.size()) {
            current += c;
            current += header[++i];
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            items << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    items << current.trimmed();
    return items;
}

// The value of parameter `name` (case-insensitive), unquoted; nothing when absent.
std::optional<QByteArray> parameter(const QByteArray& header, const QByteArray& name) {
    const QList<QByteArray> items = splitParameters(header);
    // Item 0 is the leading value, such as form-data. Only the header's side is lowered, so
    // callers must pass `name` in lower case.
    for (qsizetype i = 1; i < items.size(); ++i) {
        const qsizetype eq = items[i].indexOf('=');
        if (eq < 0 || items[i].left(eq).trimmed().toLower() != name) {
            continue;
        }
        QByteArray value = items[i].mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            QByteArray unquoted;
            for (qsizetype j = 1; j + 1 < value.size(); ++j) {
                // The bound keeps the closing quote out of the escape: a backslash right before it
                // stays as it is.
                if (value[j] == '\\' && j + 2 < value.size()) {
                    ++j;
                }
                unquoted += value[j];
            }
            value = unquoted;
        }
        return value;
    }
    return std::nullopt;
}

}  // namespace

bool MultipartForm::isMultipart(const QByteArray& contentType) {
    return splitParameters(contentType).value(0).toLower() == "multipart/form-data";
}

std::optional<MultipartForm> MultipartForm::parse(const QByteArray& contentType, const QByteArray& body) {
    const std::optional<QByteArray> boundary = parameter(contentType, "boundary");
    if (!isMultipart(contentType) || !boundary || boundary->isEmpty() || boundary->size() > 70) {
        return std::nullopt;
    }
    const QByteArray delimiter = "--" + *boundary;
    // The first delimiter may follow a preamble; later ones always start a line.
    qsizetype at = body.startsWith(delimiter) ? 0 : body.indexOf("\r\n" + delimiter);
    if (at < 0) {
        return std::nullopt;
    }
    // Moves past the delimiter, and past the line break before it when a preamble came first.
    at += body.startsWith(delimiter) ? delimiter.size() : delimiter.size() + 2;
    MultipartForm form;
    while (true) {
        if (body.mid(at, 2) == "--") {
            return form;  // closing delimiter
        }
        const qsizetype lineEnd = body.indexOf("\r\n", at);
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        // Only blanks may follow the delimiter on its line, so with boundary "ab" a line "--abc"
        // is refused. For a part without headers lineEnd equals headersEnd.
        if (lineEnd < 0 || headersEnd < 0 || !body.mid(at, lineEnd - at).trimmed().isEmpty()) {
            return std::nullopt;
        }
        const qsizetype contentStart = headersEnd + 4;
        // The search starts at the second line break of the blank line, because with an empty body
        // that one already belongs to the next delimiter. contentEnd then lies 2 before
        // contentStart, which the max() below turns into length 0.
        const qsizetype contentEnd = body.indexOf("\r\n" + delimiter, headersEnd + 2);
        if (contentEnd < 0) {
            return std::nullopt;
        }
        Part part;
        const QByteArray headers = headersEnd > lineEnd ? body.mid(lineEnd + 2, headersEnd - lineEnd - 2) : QByteArray();
        // Splitting at '\n' leaves a '\r' on the lines, which trimmed() removes.
        const QList<QByteArray> lines = headers.split('\n');
        for (const QByteArray& line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = parameter(value, "name").value_or(QByteArray());
                // An empty filename still sets the optional, so the part counts as a file.
                part.filename = parameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        part.body = body.mid(contentStart, std::max<qsizetype>(contentEnd - contentStart, 0));
        form.m_parts.push_back(std::move(part));
        at = contentEnd + 2 + delimiter.size();
    }
}

// The pointer leads into m_parts and is valid only while this form lives. A part with a filename
// wins even when an unnamed part comes before it.
const MultipartForm::Part* MultipartForm::file() const {
    for (const Part& part : m_parts) {
        if (part.filename) {
            return &part;
        }
    }
    for (const Part& part : m_parts) {
        if (part.name.isEmpty()) {
            return &part;
        }
    }
    return nullptr;
}

QByteArray MultipartForm::field(const QByteArray& name) const {
    // Among fields of the same name the first one counts.
    for (const Part& part : m_parts) {
        if (part.name == name && !part.filename) {
            return part.body;
        }
    }
    return {};
}

}  // namespace zelmo::gateway
