#pragma once

#include <QByteArray>

#include <functional>

struct lxw_workbook;

namespace zelmo::xlsx::testing {

// A workbook written by libxlsxwriter, the writer the application exports with, returned as bytes.
class XlsxWriterWorkbook {
public:
    XlsxWriterWorkbook() = delete;

    static QByteArray build(const std::function<void(lxw_workbook*)>& fill);
};

}  // namespace zelmo::xlsx::testing
