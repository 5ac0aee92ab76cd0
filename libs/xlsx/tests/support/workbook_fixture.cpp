/*
 * Collects XML snippets through chained setters and turns them into the parts of a workbook
 * package. The setters only store values; parts() generates the XML afresh from them on each call,
 * keeps the relationship ids in the workbook and its relationships part in step, and lays the
 * verbatim overrides on top. build() passes that map to PackageBuilder. The static build() takes a
 * map directly, so a test can change the result of parts() before packing it.
 */
#include "workbook_fixture.h"

#include "package_builder.h"

namespace zelmo::xlsx::testing {

namespace {
// These namespaces are filled into the templates below; the office one also serves as the prefix
// of the relationship types.
const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelationships = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kOfficeRelationships =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
}  // namespace

// The order of calls matters: the first sheet becomes sheet1.xml with id 1, the next sheet2.xml,
// and activeTab counts them from 0 in the same order.
WorkbookFixture& WorkbookFixture::sheet(const QString& name, const QString& rows) {
    m_sheets.append({name, rows});
    return *this;
}

WorkbookFixture& WorkbookFixture::activeTab(int tab) {
    m_activeTab = tab;
    return *this;
}

WorkbookFixture& WorkbookFixture::date1904() {
    m_date1904 = true;
    return *this;
}

// Storing even an empty string makes parts() write the shared string part; without this call
// neither the part nor its relationship exists.
WorkbookFixture& WorkbookFixture::sharedStrings(const QString& items) {
    m_sharedStrings = items;
    return *this;
}

WorkbookFixture& WorkbookFixture::styles(const QString& content) {
    m_styles = content;
    return *this;
}

WorkbookFixture& WorkbookFixture::part(const QString& name, const QByteArray& content) {
    // Keyed by part name, so a second call for the same name replaces the first.
    m_overrides.insert(name, content);
    return *this;
}

QMap<QString, QByteArray> WorkbookFixture::parts() const {
    QMap<QString, QByteArray> parts;
    parts.insert(QStringLiteral("[Content_Types].xml"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>")
                     .toUtf8());
    parts.insert(QStringLiteral("_rels/.rels"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"%1\">"
                                "<Relationship Id=\"rId1\" Type=\"%2/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                "</Relationships>")
                     .arg(kRelationships, kOfficeRelationships)
                     .toUtf8());

    QString sheets;
    QString relationships;
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        // The one number names the sheet id, the relationship id and the part file, which ties the
        // three together: index 0 gives 1, rId1 and sheet1.xml.
        const QString id = QString::number(i + 1);
        // The name lands in an attribute and is escaped, so "A&B" becomes "A&amp;B", while rows go
        // in raw. Passing the strings in a single arg() call replaces them in one pass, so a "%2"
        // inside a name stays as it is.
        sheets += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                      .arg(m_sheets[i].first.toHtmlEscaped(), id);
        relationships += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" "
                                        "Target=\"worksheets/sheet%1.xml\"/>")
                             .arg(id, kOfficeRelationships);
        // The dimension is A1 whatever the rows hold, so it says nothing reliable about the
        // sheet's extent.
        parts.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(id),
                     QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"%1\">"
                                    "<dimension ref=\"A1\"/><sheetData>%2</sheetData></worksheet>")
                         .arg(kMain, m_sheets[i].second)
                         .toUtf8());
    }
    if (m_sharedStrings) {
        // The leading slash resolves this target from the package root, whereas the sheet and
        // style targets are relative to xl/.
        relationships += QStringLiteral("<Relationship Id=\"rIdStrings\" Type=\"%1/sharedStrings\" "
                                        "Target=\"/xl/sharedStrings.xml\"/>")
                             .arg(kOfficeRelationships);
        parts.insert(QStringLiteral("xl/sharedStrings.xml"),
                     QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"%1\">%2</sst>")
                         .arg(kMain, *m_sharedStrings)
                         .toUtf8());
    }
    if (m_styles) {
        relationships += QStringLiteral("<Relationship Id=\"rIdStyles\" Type=\"%1/styles\" Target=\"styles.xml\"/>")
                             .arg(kOfficeRelationships);
        parts.insert(QStringLiteral("xl/styles.xml"),
                     QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"%1\">%2</styleSheet>")
                         .arg(kMain, *m_styles)
                         .toUtf8());
    }
    parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"%1\">%2</Relationships>")
                     .arg(kRelationships, relationships)
                     .toUtf8());
    const QString workbookPr = m_date1904 ? QStringLiteral("<workbookPr date1904=\"1\"/>") : QString();
    // Tab 0 still writes the element; only an activeTab that was never set leaves it out, and the
    // two cases differ for a reader.
    const QString bookViews =
        m_activeTab ? QStringLiteral("<bookViews><workbookView activeTab=\"%1\"/></bookViews>").arg(*m_activeTab)
                    : QString();
    parts.insert(QStringLiteral("xl/workbook.xml"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"%1\" xmlns:r=\"%2\">"
                                "%3%4<sheets>%5</sheets></workbook>")
                     .arg(kMain, kOfficeRelationships, workbookPr, bookViews, sheets)
                     .toUtf8());
    // This comes last because insert() replaces the value under an existing key; done earlier, the
    // generated parts would overwrite the overrides. A new name just adds a part, with no
    // relationship pointing to it.
    for (auto it = m_overrides.cbegin(); it != m_overrides.cend(); ++it) {
        parts.insert(it.key(), it.value());
    }
    return parts;
}

QByteArray WorkbookFixture::build() const {
    return build(parts());
}

QByteArray WorkbookFixture::build(const QMap<QString, QByteArray>& parts) {
    PackageBuilder package;
    // QMap iterates in key order, so entries are written sorted by name, not in the order the
    // parts were made. "[Content_Types].xml" sorts before "_rels/.rels" and the "xl/" parts.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        package.add(it.key(), it.value());
    }
    return package.build();
}

}  // namespace zelmo::xlsx::testing
