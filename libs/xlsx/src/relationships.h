#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace zelmo::xlsx {

class ZipPackage;

// The relationships part of one source part (for "xl/workbook.xml": "xl/_rels/workbook.xml.rels"),
// with every internal target resolved to a part name within the package.
class Relationships {
public:
    struct Relationship {
        QString id;
        QString type;
        QString target;

        // Whether the type ends in "/" + `typeSuffix`: transitional and strict documents use
        // different namespaces for the same relationship types.
        bool hasType(QStringView typeSuffix) const;
    };

    // Reads the relationships of `sourcePart` ("" for the package itself). External targets
    // (hyperlinks and the like) are left out.
    static Relationships read(ZipPackage& package, const QString& sourcePart);

    // The relationship with this id; null when there is none.
    const Relationship* find(QStringView id) const;
    // The target of the first relationship of that type (see hasType).
    std::optional<QString> targetByType(QStringView typeSuffix) const;

private:
    QList<Relationship> m_relationships;
};

}  // namespace zelmo::xlsx
