#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace zelmo::gateway {

// A multipart/form-data body (RFC 7578) as browsers and JavaScript clients send uploads: fields and
// one file part, each with its name, optional filename and content type.
class MultipartForm {
public:
    struct Part {
        QByteArray name;
        std::optional<QByteArray> filename;
        QByteArray contentType;
        QByteArray body;
    };

    // Nothing when `contentType` is not multipart/form-data with a boundary, or the body does not
    // follow it.
    static std::optional<MultipartForm> parse(const QByteArray& contentType, const QByteArray& body);
    static bool isMultipart(const QByteArray& contentType);

    // The part carrying a filename, else the one with an empty name (as JavaScript clients send it).
    const Part* file() const;
    // A field's value; empty when absent.
    QByteArray field(const QByteArray& name) const;

private:
    std::vector<Part> m_parts;
};

}  // namespace zelmo::gateway
