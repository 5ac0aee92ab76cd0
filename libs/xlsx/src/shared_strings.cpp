/*
 * Loads the shared string table into a vector whose positions are the indexes that cells use, and
 * looks items up with a bounds check.
 */
#include "shared_strings.h"

#include "ooxml_text.h"
#include "xlsx/errors.h"
#include "xml_part_reader.h"
#include "zip_package.h"

namespace zelmo::xlsx {

SharedStrings SharedStrings::read(ZipPackage& package, const QString& part) {
    XmlPartReader xml(package.open(part));
    SharedStrings strings;
    if (!xml.nextChild()) {
        return strings;
    }
    while (xml.nextChild()) {
        if (xml.name() != u"si") {
            xml.skip();
            continue;
        }
        // Checked before the item is read, so the table never grows past maxCells. Elements other
        // than si were skipped above and take up no index.
        if (qsizetype(strings.m_items.size()) >= package.limits().maxCells) {
            throw LimitError(LimitError::Limit::Cells, "the shared string table has more items than allowed");
        }
        QString text;
        OoxmlText::readStringItem(xml, text);
        strings.m_items.push_back(std::move(text));
    }
    return strings;
}

const QString* SharedStrings::at(qsizetype index) const {
    return index >= 0 && index < qsizetype(m_items.size()) ? &m_items[size_t(index)] : nullptr;
}

}  // namespace zelmo::xlsx
