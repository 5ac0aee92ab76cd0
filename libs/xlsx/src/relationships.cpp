/*
 * Finds the .rels part that belongs to a source part, reads its internal relationships and turns
 * each target into a part name within the package. Lookups then scan the list in document order,
 * by id or by the end of the type, so the first match wins when there are several.
 */
#include "relationships.h"

#include "xml_part_reader.h"
#include "zip_package.h"

#include <QStringList>

namespace zelmo::xlsx {

namespace {

QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString relationshipsPartOf(const QString& sourcePart) {
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    // With no slash in the name, lastIndexOf gives -1 and mid(0) keeps it whole; an empty source
    // part therefore gives "_rels/.rels".
    return folderOf(sourcePart) + QStringLiteral("_rels/") + sourcePart.mid(slash + 1) + QStringLiteral(".rels");
}

// Joins a target to the source's folder (or takes it from the package root when it starts with a
// slash) and folds "." and ".." segments.
QString resolve(const QString& folder, QStringView target) {
    const QString joined = target.startsWith(u'/') ? target.mid(1).toString() : folder + target.toString();
    QStringList segments;
    for (const QString& segment : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"..") {
            // A ".." at the root is dropped, so a target cannot climb out of the package: "xl/"
            // with "../../a.xml" gives "a.xml".
            if (!segments.isEmpty()) {
                segments.removeLast();
            }
        } else if (segment != u".") {
            segments.append(segment);
        }
    }
    return segments.join(u'/');
}

}  // namespace

bool Relationships::Relationship::hasType(QStringView typeSuffix) const {
    const QStringView own(type);
    // The slash test refuses a suffix that is just the tail of a longer word: "sheet" does not
    // match a type ending in "/worksheet".
    return own.size() > typeSuffix.size() && own.endsWith(typeSuffix) && own[own.size() - typeSuffix.size() - 1] == u'/';
}

Relationships Relationships::read(ZipPackage& package, const QString& sourcePart) {
    const QString folder = folderOf(sourcePart);
    XmlPartReader xml(package.open(relationshipsPartOf(sourcePart)));
    Relationships result;
    if (!xml.nextChild()) {
        return result;
    }
    while (xml.nextChild()) {
        if (xml.name() == u"Relationship" && xml.attribute(u"TargetMode") != u"External") {
            result.m_relationships.append({xml.attribute(u"Id").toString(), xml.attribute(u"Type").toString(),
                                           resolve(folder, xml.attribute(u"Target"))});
        }
        xml.skip();
    }
    return result;
}

// The pointer leads into m_relationships, so it is good only while this object lives.
const Relationships::Relationship* Relationships::find(QStringView id) const {
    for (const Relationship& relationship : m_relationships) {
        if (relationship.id == id) {
            return &relationship;
        }
    }
    return nullptr;
}

std::optional<QString> Relationships::targetByType(QStringView typeSuffix) const {
    for (const Relationship& relationship : m_relationships) {
        if (relationship.hasType(typeSuffix)) {
            return relationship.target;
        }
    }
    return std::nullopt;
}

}  // namespace zelmo::xlsx
