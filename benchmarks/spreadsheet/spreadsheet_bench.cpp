/*
 * Times SpreadsheetReader::read on the same 100,000 generated leads, once as CSV and once as a
 * workbook, and reports memory counters beside the time. The cell helpers compute their values
 * from the row number alone, so both formats hold the same data. Each dataset is built on first
 * use, as an argument to readBenchmark and so outside the timed loop, and stays in a
 * function-local static for later runs. readBenchmark takes its baselines, runs the reads and
 * derives the counters from the differences.
 */
#include "core/utils/spreadsheet/spreadsheet_reader.h"
#include "xlsxwriter_workbook.h"

#include <QDate>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <array>

using zelmo::SpreadsheetReader;

namespace {

// Data rows only: the header comes on top, and the reader must return exactly this many.
constexpr int kRows = 100'000;
constexpr std::array<const char*, 10> kHeaders = {"First Name", "Last Name", "Phone", "Email", "Company",
                                                  "City",       "Age",       "Score", "Joined", "Notes"};
constexpr std::array<const char*, 8> kFirst = {"Ada", "Grace", "Alan", "Edsger", "Barbara", "Donald", "Frances", "Ken"};
constexpr std::array<const char*, 8> kLast = {"Lovelace", "Hopper", "Turing", "Dijkstra",
                                              "Liskov",   "Knuth",  "Allen",  "Thompson"};
constexpr std::array<const char*, 5> kCities = {"Manila", "Austin", "Leeds", "Porto", "Osaka"};

// One deterministic lead per row; columns 6 and 7 are numbers, 8 a date, the rest text.
QString text(int row, int column) {
    switch (column) {
    case 0:
        return QString::fromLatin1(kFirst[size_t(row) % kFirst.size()]);
    case 1:
        // The last name moves on every 8 rows, so full names repeat after 64: row 8 is Ada Hopper,
        // row 64 is Ada Lovelace again.
        return QString::fromLatin1(kLast[size_t(row / 8) % kLast.size()]);
    case 2:
        // Zero-padded to seven digits, so each number has the same length: row 42 gives
        // +15550000042.
        return QStringLiteral("+1555%1").arg(row, 7, 10, QChar(u'0'));
    case 3:
        return QStringLiteral("lead%1@example.com").arg(row);
    case 4:
        return QStringLiteral("Company %1").arg(row % 997);
    case 5:
        return QString::fromLatin1(kCities[size_t(row) % kCities.size()]);
    // Serves column 9; both builders take columns 6 to 8 from the typed helpers below instead.
    default:
        return QStringLiteral("Called %1 times, asked for a callback").arg(row % 7);
    }
}
int age(int row) {
    return 18 + row % 60;
}
double score(int row) {
    // Dividing by 10.0 keeps the fraction: row 999 gives 99.9 + 0.25 = 100.15, the highest score.
    return (row % 1000) / 10.0 + 0.25;
}
QDate joined(int row) {
    return QDate(2020, 1, 1).addDays(row % 1500);
}

struct Dataset {
    QByteArray bytes;
    // Size of the content before compression, which the per-input counters divide by, so that a
    // zipped workbook and a plain CSV compare on equal terms.
    qint64 inflatedSize;
};

const Dataset& csvData() {
    static const Dataset data = [] {
        QByteArray csv;
        csv.reserve(12 << 20);
        for (size_t column = 0; column < kHeaders.size(); ++column) {
            csv += QByteArray(column ? "," : "") + kHeaders[column];
        }
        csv += "\r\n";
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < 6; ++column) {
                csv += text(row, column).toUtf8() + ',';
            }
            // The notes text contains a comma, so it is quoted; bare, it would split into two
            // fields and give the row eleven columns.
            csv += QByteArray::number(age(row)) + ',' + QByteArray::number(score(row)) + ',' +
                   joined(row).toString(Qt::ISODate).toLatin1() + ",\"" + text(row, 9).toUtf8() + "\"\r\n";
        }
        return Dataset{csv, csv.size()};
    }();
    return data;
}

// Adds up the uncompressed sizes recorded in the archive's entries, without inflating them.
qint64 inflatedSizeOf(const QByteArray& package) {
    zip_error_t error;
    // The 0 leaves the buffer's ownership with `package`, which therefore has to outlive the
    // archive.
    zip_source_t* source = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        total += qint64(stat.size);
    }
    // Closes the archive without writing anything back, and releases the source that the archive
    // took over on opening.
    zip_discard(archive);
    return total;
}

const Dataset& workbookData() {
    static const Dataset data = [] {
        const QByteArray bytes = zelmo::xlsx::testing::XlsxWriterWorkbook::build([](lxw_workbook* book) {
            lxw_worksheet* sheet = workbook_add_worksheet(book, "Leads");
            lxw_format* date = workbook_add_format(book);
            format_set_num_format(date, "yyyy-mm-dd");
            for (size_t column = 0; column < kHeaders.size(); ++column) {
                worksheet_write_string(sheet, 0, lxw_col_t(column), kHeaders[column], nullptr);
            }
            for (int row = 0; row < kRows; ++row) {
                // The header fills sheet row 0, so data row 0 lands in sheet row 1.
                const lxw_row_t r = lxw_row_t(row + 1);
                for (int column : {0, 1, 2, 3, 4, 5, 9}) {
                    worksheet_write_string(sheet, r, lxw_col_t(column), text(row, column).toUtf8().constData(), nullptr);
                }
                worksheet_write_number(sheet, r, 6, age(row), nullptr);
                worksheet_write_number(sheet, r, 7, score(row), nullptr);
                const QDate day = joined(row);
                lxw_datetime value = {day.year(), day.month(), day.day(), 0, 0, 0};
                // A workbook stores a date as a plain number; the cell format is what marks it as
                // a date.
                worksheet_write_datetime(sheet, r, 8, &value, date);
            }
        });
        return Dataset{bytes, inflatedSizeOf(bytes)};
    }();
    return data;
}

// `field` includes its colon. For a line such as "VmRSS:   5120 kB" the rest is trimmed and cut at
// the first space, giving 5120. A field that is not found gives 0.
qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

qint64 minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Time per read, and memory: peak resident size during the reads, the resident size before them, and
// what a read added per inflated input byte. Also the pages a read touches for the first time: on a
// virtual machine each such fault can cost tens of microseconds, which makes memory a cost in time.
void readBenchmark(benchmark::State& state, const Dataset& data, const QString& fileName) {
    // Hands freed heap pages back to the system first. Otherwise what dataset building or an
    // earlier benchmark left behind would raise the baseline, and reads reusing those pages would
    // show fewer faults.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");  // resets the peak resident size
        clear.close();
    }
    // Read after the trim and the peak reset, so the peak read later belongs to the loop. The
    // dataset itself is already resident and counts as part of this baseline.
    const qint64 baseKb = statusKb("VmRSS:");
    const qint64 faultsBefore = minorFaults();
    for (auto _ : state) {
        // The sheet dies at the end of each iteration, so freeing it is part of the measured time
        // and results do not pile up over the iterations.
        const zelmo::SheetData sheet = SpreadsheetReader::read(data.bytes, fileName);
        benchmark::DoNotOptimize(sheet.rows.size());
        if (sheet.rows.size() != kRows) {
            state.SkipWithError("wrong row count");
        }
    }
    const qint64 faults = minorFaults() - faultsBefore;
    const qint64 peakKb = statusKb("VmHWM:");
    // The total is divided by the number of iterations: 3,000 faults over 3 reads show as 1,000.
    state.counters["page_faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    state.counters["input_MB"] = double(data.inflatedSize) / (1 << 20);
    state.counters["base_rss_MB"] = double(baseKb) / 1024;
    state.counters["peak_rss_MB"] = double(peakKb) / 1024;
    state.counters["peak_per_input"] = double(peakKb) * 1024 / double(data.inflatedSize);
    // Kilobytes become bytes before the division. With a base of 40,960 kB, a peak of 143,360 kB
    // and 10 MiB of input, the reads added 10 bytes per input byte. The counter above uses the
    // whole peak, baseline included.
    state.counters["added_per_input"] = double(peakKb - baseKb) * 1024 / double(data.inflatedSize);
}

void readCsv(benchmark::State& state) {
    readBenchmark(state, csvData(), QStringLiteral("leads.csv"));
}

void readWorkbook(benchmark::State& state) {
    readBenchmark(state, workbookData(), QStringLiteral("leads.xlsx"));
}

}  // namespace

BENCHMARK(readCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(readWorkbook)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
