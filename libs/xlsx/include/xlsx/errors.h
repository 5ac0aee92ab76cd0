#pragma once

#include <stdexcept>
#include <string>

namespace zelmo::xlsx {

// Base of every failure the workbook reader throws.
class XlsxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Not a spreadsheet package (an old binary .xls, a random file), or one whose parts are malformed.
class FormatError : public XlsxError {
public:
    using XlsxError::XlsxError;
};

// The package exceeds one of the bounds in Limits.
class LimitError : public XlsxError {
public:
    enum class Limit { EntrySize, TotalSize, Entries, Rows, Columns, Cells };

    LimitError(Limit limit, const std::string& message) : XlsxError(message), m_limit(limit) {}
    Limit limit() const { return m_limit; }

private:
    Limit m_limit;
};

// Content refused for safety whatever its size: document type declarations and entity references.
class UnsafeContentError : public XlsxError {
public:
    using XlsxError::XlsxError;
};

}  // namespace zelmo::xlsx
