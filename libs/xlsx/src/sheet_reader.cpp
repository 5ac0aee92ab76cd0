/*
 * Streams a worksheet part one row at a time. The constructor moves the XML reader to sheetData,
 * and each call to next then fills m_row with one row, resolving shared strings and number formats
 * on the way. m_text is a scratch buffer reused from cell to cell, and m_cellsLeft is a budget for
 * the whole sheet. A null m_xml means that there is nothing left to read. The reader keeps
 * pointers to the strings and styles it was given, so both must outlive it.
 */
#include "xlsx/sheet_reader.h"

#include "cell_reference.h"
#include "ooxml_text.h"
#include "serial_date.h"
#include "shared_strings.h"
#include "styles.h"
#include "xlsx/errors.h"
#include "xml_part_reader.h"
#include "zip_package.h"

#include <charconv>
#include <cmath>

namespace zelmo::xlsx {

namespace {

enum class CellType { Number, SharedString, FormulaString, InlineString, Boolean, Error, IsoDate, Unknown };

// A missing type means a number. Anything unrecognised comes back as Unknown, which readCell
// refuses instead of guessing.
CellType cellTypeOf(QStringView t) {
    if (t.isEmpty() || t == u"n") {
        return CellType::Number;
    }
    if (t == u"s") {
        return CellType::SharedString;
    }
    if (t == u"str") {
        return CellType::FormulaString;
    }
    if (t == u"inlineStr") {
        return CellType::InlineString;
    }
    if (t == u"b") {
        return CellType::Boolean;
    }
    if (t == u"e") {
        return CellType::Error;
    }
    if (t == u"d") {
        return CellType::IsoDate;
    }
    return CellType::Unknown;
}

// Numbers in a sheet are short ASCII; anything else is not a number.
class AsciiNumber {
public:
    explicit AsciiNumber(QStringView text) {
        // Text longer than the buffer is not copied at all; m_size stays 0 and both conversions
        // give no value.
        if (text.size() > qsizetype(sizeof(m_chars))) {
            return;
        }
        for (QChar c : text) {
            if (c.unicode() > 0x7f) {
                return;
            }
            m_chars[m_size++] = char(c.unicode());
        }
    }

    std::optional<std::int64_t> integer() const {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(m_chars, m_chars + m_size, value);
        // The whole text must be consumed, so "12abc" is refused and "5.0" is not an integer.
        if (m_size == 0 || error != std::errc() || end != m_chars + m_size) {
            return std::nullopt;
        }
        return value;
    }

    std::optional<double> real() const {
        double value = 0;
        const auto [end, error] = std::from_chars(m_chars, m_chars + m_size, value);
        // from_chars accepts "inf" and "nan", hence the test for a finite value.
        if (m_size == 0 || error != std::errc() || end != m_chars + m_size || !std::isfinite(value)) {
            return std::nullopt;
        }
        return value;
    }

private:
    char m_chars[64] = {};
    qsizetype m_size = 0;
};

}  // namespace

SheetReader::SheetReader(ZipPackage& package, const QString& part, const SharedStrings& strings, const Styles& styles,
                         bool system1904)
    : m_strings(&strings), m_styles(&styles), m_system1904(system1904), m_maxRows(package.limits().maxRows),
      m_maxColumns(package.limits().maxColumns), m_cellsLeft(package.limits().maxCells) {
    // Workbook passes an empty part name for a sheet that holds no cells; m_xml stays null and
    // next returns false at once.
    if (part.isEmpty()) {
        return;
    }
    m_xml = std::make_unique<XmlPartReader>(package.open(part));
    if (m_xml->nextChild()) {
        while (m_xml->nextChild()) {
            if (m_xml->name() == u"sheetData") {
                // Leaves the reader standing inside sheetData, so that the next nextChild call,
                // made in next, yields its first row.
                return;
            }
            m_xml->skip();
        }
    }
    m_xml.reset();  // a worksheet without cell data
}

// Defined here because destroying m_xml needs the complete XmlPartReader type.
SheetReader::~SheetReader() = default;
SheetReader::SheetReader(SheetReader&&) noexcept = default;

bool SheetReader::next() {
    if (!m_xml) {
        return false;
    }
    while (m_xml->nextChild()) {
        if (m_xml->name() == u"row") {
            readRow();
            return true;
        }
        m_xml->skip();
    }
    // Whatever follows the cell data (merged ranges, print settings) is of no interest.
    m_xml.reset();
    return false;
}

void SheetReader::readRow() {
    // Each row starts again from no slots, so readCell charges its width to m_cellsLeft afresh.
    m_row.clear();
    const QStringView number = m_xml->attribute(u"r");
    if (number.isEmpty()) {
        ++m_rowIndex;
    } else {
        bool ok = false;
        // Row numbers in the part start at 1, so r="5" gives index 4. The index can jump where the
        // part leaves out rows.
        m_rowIndex = number.toLongLong(&ok) - 1;
        if (!ok || m_rowIndex < 0) {
            m_xml->fail("bad row number");
        }
    }
    // The bound applies to the row's position, not to how many rows were read, so a lone row
    // numbered past it is refused as well.
    if (m_rowIndex >= m_maxRows) {
        throw LimitError(LimitError::Limit::Rows, "the sheet has more rows than allowed");
    }
    qint64 column = -1;
    while (m_xml->nextChild()) {
        if (m_xml->name() != u"c") {
            m_xml->skip();
            continue;
        }
        const QStringView reference = m_xml->attribute(u"r");
        // A cell without a reference sits right after the previous one, or in column 0 when it
        // comes first. "C1" gives 2.
        column = reference.isEmpty() ? column + 1 : CellReference::column(reference);
        if (column < 0) {
            m_xml->fail("bad cell reference");
        }
        // Has to come before readCell, which sizes the row by this column; the saturated result
        // for an overlong reference is stopped here.
        if (column >= m_maxColumns) {
            throw LimitError(LimitError::Limit::Columns, "the sheet has more columns than allowed");
        }
        readCell(column);
    }
}

void SheetReader::readCell(qint64 column) {
    const CellType type = cellTypeOf(m_xml->attribute(u"t"));
    // A missing or unreadable style index becomes 0, the first cell format.
    const qsizetype style = m_xml->attribute(u"s").toLongLong();
    if (type == CellType::Unknown) {
        m_xml->fail("unknown cell type");
    }
    bool hasValue = false;
    m_text.truncate(0);
    while (m_xml->nextChild()) {
        if (m_xml->name() == u"v") {
            m_text.truncate(0);
            m_xml->readText(m_text);
            hasValue = true;
        } else if (m_xml->name() == u"is") {
            // readStringItem appends, so the buffer is emptied first; a later value element
            // replaces an earlier one.
            m_text.truncate(0);
            OoxmlText::readStringItem(*m_xml, m_text);
            hasValue = true;
        } else {
            m_xml->skip();  // the formula itself, extensions
        }
    }

    if (column >= qint64(m_row.size())) {
        // Every slot up to this column counts, so sparse rows cannot dodge the cell bound.
        const qint64 growth = column + 1 - qint64(m_row.size());
        // Tested before the resize, so a row that would break the budget takes no memory. With two
        // slots in place, a cell in column 4 costs three more.
        if (growth > m_cellsLeft) {
            throw LimitError(LimitError::Limit::Cells, "the sheet has more cells than allowed");
        }
        m_cellsLeft -= growth;
        m_row.resize(size_t(column + 1));
    }
    // Slots skipped by the resize stay nullopt, while a cell that is present but empty gets
    // monostate below. A repeated column overwrites its slot.
    std::optional<Cell>& cell = m_row[size_t(column)];
    // This is a view into m_text, which must not change while it is in use. The string cases work
    // on m_text itself and so keep surrounding spaces.
    const QStringView value = QStringView(m_text).trimmed();
    // Blank text is still a value for the two string types; for the others it makes an empty cell,
    // not an error.
    if (!hasValue || (value.isEmpty() && type != CellType::InlineString && type != CellType::FormulaString)) {
        cell.emplace(std::monostate());
        return;
    }
    switch (type) {
    case CellType::Number:
        cell.emplace(numberCell(value, style));
        return;
    case CellType::SharedString: {
        const std::optional<std::int64_t> index = AsciiNumber(value).integer();
        // Text that is not an integer and an index outside the table both end as null here and are
        // refused together.
        const QString* text = index ? m_strings->at(*index) : nullptr;
        if (!text) {
            m_xml->fail("bad shared string index");
        }
        cell.emplace(*text);
        return;
    }
    case CellType::FormulaString:
    case CellType::InlineString:
        OoxmlText::unescape(m_text);
        cell.emplace(std::move(m_text));
        // A moved-from string has no promised content, so the buffer gets a definite empty state
        // for the next cell.
        m_text = QString();
        return;
    case CellType::Boolean:
        if (value == u"1" || value == u"true") {
            cell.emplace(true);
        } else if (value == u"0" || value == u"false") {
            cell.emplace(false);
        } else {
            m_xml->fail("bad boolean");
        }
        return;
    case CellType::Error:
        cell.emplace(ErrorValue{value.toString()});
        return;
    case CellType::IsoDate:
        cell.emplace(isoDateCell(value));
        return;
    case CellType::Unknown:
        break;
    }
}

Cell SheetReader::numberCell(QStringView text, qsizetype style) const {
    const AsciiNumber number(text);
    const std::optional<double> real = number.real();
    if (!real) {
        m_xml->fail("bad number");
    }
    const SerialDate serial(m_system1904);
    // A serial that the date system cannot show leaves the switch without a return and is kept as
    // a number: "-1" in a date format comes back as the integer -1.
    switch (m_styles->kindOf(style)) {
    case NumberFormat::Kind::Date:
        if (const auto date = serial.date(*real)) {
            return *date;
        }
        break;
    case NumberFormat::Kind::DateTime:
        if (const auto dateTime = serial.dateTime(*real)) {
            return *dateTime;
        }
        break;
    case NumberFormat::Kind::Time:
    case NumberFormat::Kind::Elapsed:
        if (const auto time = serial.time(*real, m_styles->kindOf(style) == NumberFormat::Kind::Elapsed)) {
            return *time;
        }
        break;
    case NumberFormat::Kind::Number:
        break;
    }
    // Written without a fraction or exponent it is a whole number; "5.0" stays a real.
    if (const std::optional<std::int64_t> integer = number.integer()) {
        // Parsed from the text, not converted from the double, so 9007199254740993 keeps its last
        // digit.
        return *integer;
    }
    // Whole numbers too large for 64 bits end up here too.
    return *real;
}

Cell SheetReader::isoDateCell(QStringView text) const {
    const QString iso = text.toString();
    // The characters present pick the form: a T means date and time, a hyphen a date alone, and
    // anything else is tried as a time of day.
    if (iso.contains(u'T')) {
        QDateTime dateTime = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (dateTime.isValid()) {
            // Without an offset the value is a wall-clock reading, which this reader keeps as UTC.
            if (dateTime.timeSpec() == Qt::LocalTime) {
                // Relabels the reading without shifting it, so 10:00 stays 10:00; a value with
                // offset +02:00 is instead converted by toUTC, to 08:00.
                dateTime.setTimeSpec(Qt::UTC);
            }
            return dateTime.toUTC();
        }
    } else if (iso.contains(u'-')) {
        const QDate date = QDate::fromString(iso, Qt::ISODate);
        if (date.isValid()) {
            return date;
        }
    } else {
        const QTime time = QTime::fromString(iso, Qt::ISODateWithMs);
        if (time.isValid()) {
            return std::chrono::milliseconds(time.msecsSinceStartOfDay());
        }
    }
    // Text that fits none of the forms, or names an impossible date, ends here. fail must not
    // return, as there is no cell to give back.
    m_xml->fail("bad date");
}

}  // namespace zelmo::xlsx
