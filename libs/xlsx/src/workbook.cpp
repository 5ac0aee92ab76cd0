/*
 * Opens a workbook by following relationships: the package's own lead to the workbook part, and
 * that part's lead to sheets, shared strings and styles. The constructor loads all but the sheets,
 * which get a reader on request. Those readers refer to the workbook's strings and styles, so the
 * workbook must outlive them.
 */
#include "xlsx/workbook.h"

#include "relationships.h"
#include "shared_strings.h"
#include "styles.h"
#include "xlsx/errors.h"
#include "xml_part_reader.h"
#include "zip_package.h"

namespace zelmo::xlsx {

Workbook::Workbook(QByteArray bytes, const Limits& limits)
    : m_package(std::make_unique<ZipPackage>(std::move(bytes), limits)) {
    const std::optional<QString> main = Relationships::read(*m_package, QString()).targetByType(u"officeDocument");
    if (!main) {
        throw FormatError("the package holds no workbook");
    }
    const Relationships relationships = Relationships::read(*m_package, *main);
    readWorkbookPart(*main, relationships);
    const std::optional<QString> strings = relationships.targetByType(u"sharedStrings");
    // Both parts are optional. An empty table stands in for a missing one, so sheet can
    // dereference m_strings and m_styles without a check.
    m_strings = std::make_unique<SharedStrings>(strings ? SharedStrings::read(*m_package, *strings) : SharedStrings());
    const std::optional<QString> styles = relationships.targetByType(u"styles");
    m_styles = std::make_unique<Styles>(styles ? Styles::read(*m_package, *styles) : Styles());
}

Workbook::~Workbook() = default;

void Workbook::readWorkbookPart(const QString& part, const Relationships& relationships) {
    XmlPartReader xml(m_package->open(part));
    std::optional<qsizetype> activeTab;
    if (!xml.nextChild()) {
        return;
    }
    while (xml.nextChild()) {
        if (xml.name() == u"workbookPr") {
            const QStringView date1904 = xml.attribute(u"date1904");
            m_system1904 = date1904 == u"1" || date1904 == u"true";
            xml.skip();
        } else if (xml.name() == u"bookViews") {
            while (xml.nextChild()) {
                if (xml.name() == u"workbookView" && !activeTab) {
                    const QStringView tab = xml.attribute(u"activeTab");
                    // The first view decides; without a readable activeTab it means tab 0.
                    activeTab = tab.isEmpty() ? 0 : tab.toLongLong();
                }
                xml.skip();
            }
        } else if (xml.name() == u"sheets") {
            while (xml.nextChild()) {
                if (xml.name() == u"sheet") {
                    const Relationships::Relationship* target = relationships.find(xml.attribute(u"id"));
                    if (!target) {
                        xml.fail("a sheet has no relationship");
                    }
                    m_sheetNames.append(xml.attribute(u"name").toString());
                    // Both lists grow together, so one index serves both. A sheet of another type,
                    // such as a chart sheet, gets an empty part name to keep the positions
                    // aligned.
                    m_sheetParts.append(target->hasType(u"worksheet") ? target->target : QString());
                }
                xml.skip();
            }
        } else {
            xml.skip();
        }
    }
    // Resolved only after the whole part is read, since bookViews can come before sheets. An index
    // outside the list leaves the default unset.
    if (activeTab && *activeTab >= 0 && *activeTab < m_sheetNames.size()) {
        m_defaultSheet = m_sheetNames.at(*activeTab);
    }
}

std::optional<SheetReader> Workbook::sheet(const QString& name) {
    // The match is case-sensitive, and the first of several equal names is taken.
    const qsizetype index = m_sheetNames.indexOf(name);
    if (index < 0) {
        return std::nullopt;
    }
    return SheetReader(*m_package, m_sheetParts.at(index), *m_strings, *m_styles, m_system1904);
}

}  // namespace zelmo::xlsx
