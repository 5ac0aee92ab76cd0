#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace zelmo::xlsx::testing {

// A small workbook written part by part from XML snippets, for tests that need exact content.
class WorkbookFixture {
public:
    // A worksheet whose <sheetData> holds `rows` (raw <row> elements).
    WorkbookFixture& sheet(const QString& name, const QString& rows);
    WorkbookFixture& activeTab(int tab);
    WorkbookFixture& date1904();
    // Raw <si> elements of the shared string table.
    WorkbookFixture& sharedStrings(const QString& items);
    // Raw content of <styleSheet> (<numFmts>, <cellXfs>).
    WorkbookFixture& styles(const QString& content);
    // Adds a part, or replaces a generated one, verbatim.
    WorkbookFixture& part(const QString& name, const QByteArray& content);

    QMap<QString, QByteArray> parts() const;
    QByteArray build() const;
    static QByteArray build(const QMap<QString, QByteArray>& parts);

private:
    QList<std::pair<QString, QString>> m_sheets;
    std::optional<int> m_activeTab;
    bool m_date1904 = false;
    std::optional<QString> m_sharedStrings;
    std::optional<QString> m_styles;
    QMap<QString, QByteArray> m_overrides;
};

}  // namespace zelmo::xlsx::testing
