#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelmo {

// What a file is by its first bytes, whatever its name or declared type says: "png", "jpeg", "gif",
// "webp", "heic" or "pdf", with the content type it is served with. The gateway and the application
// read files alike through it.
class FileKind {
public:
    static std::optional<FileKind> of(const QByteArray& bytes);

    const QString& name() const { return m_name; }
    const QByteArray& contentType() const { return m_contentType; }
    // The kinds a payment proof may be: pictures.
    static bool isPicture(const std::optional<FileKind>& kind);

private:
    FileKind(QString name, QByteArray contentType) : m_name(std::move(name)), m_contentType(std::move(contentType)) {}

    QString m_name;
    QByteArray m_contentType;
};

}  // namespace zelmo
