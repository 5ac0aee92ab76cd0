/*
 * Reduces the styles part to one number-format kind for each cellXfs entry, kept in order so that
 * a cell's style index leads straight to it. Custom format codes go into a temporary map and are
 * looked up as the xf entries are read, which relies on numFmts coming before cellXfs.
 */
#include "styles.h"

#include "xml_part_reader.h"
#include "zip_package.h"

#include <QHash>

namespace zelmo::xlsx {

Styles Styles::read(ZipPackage& package, const QString& part) {
    XmlPartReader xml(package.open(part));
    QHash<int, NumberFormat::Kind> custom;
    Styles styles;
    if (!xml.nextChild()) {
        return styles;
    }
    while (xml.nextChild()) {
        if (xml.name() == u"numFmts") {
            while (xml.nextChild()) {
                if (xml.name() == u"numFmt") {
                    custom.insert(xml.attribute(u"numFmtId").toInt(), NumberFormat::ofCode(xml.attribute(u"formatCode")));
                }
                xml.skip();
            }
        } else if (xml.name() == u"cellXfs") {
            while (xml.nextChild()) {
                if (xml.name() == u"xf") {
                    if (qsizetype(styles.m_kinds.size()) >= package.limits().maxCells) {
                        xml.fail("too many cell formats");
                    }
                    // A missing or unreadable id becomes 0, which is a plain number unless the
                    // part defines it.
                    const int id = xml.attribute(u"numFmtId").toInt();
                    // A code written out in the part wins over the built-in meaning of the same
                    // id.
                    styles.m_kinds.push_back(custom.value(id, NumberFormat::ofBuiltIn(id)));
                }
                xml.skip();
            }
        } else {
            xml.skip();
        }
    }
    return styles;
}

NumberFormat::Kind Styles::kindOf(qsizetype index) const {
    return index >= 0 && index < qsizetype(m_kinds.size()) ? m_kinds[size_t(index)] : NumberFormat::Kind::Number;
}

}  // namespace zelmo::xlsx
