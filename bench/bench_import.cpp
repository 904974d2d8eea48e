// The goods import from end to end: the generated shop's goods written as an .xls (this program's
// export writer) and as an .xlsx (inline strings), then read, checked and added to an empty catalogue,
// once in batches and once with a commit per row (the rows-before-a-refusal rule is the same for both).
//
//   bench_import [--rows N] [--runs N] [--batch N] [--keep FOLDER]   (--keep: the files are left there)
#include "BenchUtil.h"
#include "ShopGenerator.h"

#include "controls/GridExportTable.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "goods/GoodsImport.h"
#include "goods/GoodsStore.h"
#include "goods/Workbook.h"
#include "goods/WorkbookRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <zip.h>

namespace {

// The catalogue as the import's nine columns, titles first: numbers as numbers, texts as texts.
GridTable goodsTable(const QVector<TGoodsRow>& goods)
{
    // Each goods row becomes nine cells, in the same order as the titles from GoodsImportTitles.
    // The header and the cells are written side by side, so a row in another order would put
    // values under the wrong headings.
    GridTable table;
    table.titles = GoodsImportTitles();
    // A number cell keeps both its text and its value as a double, and its third field is true.
    // writeXlsx tests that field to choose between a <v> element and an inline string. A text cell
    // has no value and the flag false.
    const auto number = [](qint64 v) { return GridCell{QString::number(v), double(v), true}; };
    const auto text = [](const QString& s) { return GridCell{s, std::nullopt, false}; };
    for (const TGoodsRow& g : goods) {
        // Money fields go in as whole won through won(), so their cell text is an integer string
        // such as 15000.
        table.rows.append({number(g.GDIDNO), text(g.GOODSNAME), text(g.GDBARCODE), text(g.GDSPEC), number(g.GDINPAY.won()),
                           number(g.GDOUTPAY1.won()), number(g.GDOUTPAY2.won()), number(g.GDOUTPAY3.won()),
                           number(g.GDINITQTY)});
    }
    return table;
}

// An .xlsx of the table with inline strings and no shared string table, as some writers make them.
bool writeXlsx(const GridTable& table, const QString& path)
{
    QString sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas."
                                   "openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    // A cell's reference is the column name of index c joined to the row number r. Number cells
    // are written from their text as it stands. Text cells pass through toHtmlEscaped so that an &
    // or < in a name cannot break the XML. An empty text cell is left out entirely, so the reader
    // meets a missing cell rather than an empty string.
    const auto addRow = [&](int r, const QVector<GridCell>& cells) {
        sheet += QStringLiteral("<row r=\"%1\">").arg(r);
        for (int c = 0; c < cells.size(); ++c) {
            const QString ref = WorkbookColumnName(c) + QString::number(r);
            if (cells[c].number)
                sheet += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, cells[c].text);
            else if (!cells[c].text.isEmpty())
                sheet += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, cells[c].text.toHtmlEscaped());
        }
        sheet += QStringLiteral("</row>");
    };
    QVector<GridCell> titles;
    for (const QString& t : table.titles)
        titles.append(GridCell{t, std::nullopt, false});
    // The titles take sheet row 1, and table row r goes to sheet row r + 2, so the first goods row
    // (r = 0) lands on row 2.
    addRow(1, titles);
    for (int r = 0; r < table.rows.size(); ++r)
        addRow(r + 2, table.rows[r]);
    sheet += QStringLiteral("</sheetData></worksheet>");
    const QString rels = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
    const QString office = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    // The package holds four parts. The root relationships point at the workbook, the workbook
    // names one sheet with r:id rId1, the workbook's relationships map rId1 to
    // worksheets/sheet1.xml, and then comes the sheet itself.
    const QList<std::pair<const char*, QByteArray>> parts = {
        {"_rels/.rels", QStringLiteral("<Relationships xmlns=\"%1\"><Relationship Id=\"rId1\" Type=\"%2/officeDocument\" "
                                       "Target=\"xl/workbook.xml\"/></Relationships>").arg(rels, office).toUtf8()},
        {"xl/workbook.xml", QStringLiteral("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                           "xmlns:r=\"%1\"><sheets><sheet name=\"상품\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                                           "</workbook>").arg(office).toUtf8()},
        {"xl/_rels/workbook.xml.rels", QStringLiteral("<Relationships xmlns=\"%1\"><Relationship Id=\"rId1\" "
                                                      "Type=\"%2/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                                      "</Relationships>").arg(rels, office).toUtf8()},
        {"xl/worksheets/sheet1.xml", sheet.toUtf8()},
    };
    int error = 0;
    // ZIP_TRUNCATE replaces any file already at the path, so a folder given with --keep is
    // overwritten on the next run.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    // With its last argument 0, zip_source_buffer neither copies nor frees the bytes; they stay
    // owned by parts.
    for (const auto& [name, data] : parts)
        zip_file_add(z, name, zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0), ZIP_FL_OVERWRITE);
    return zip_close(z) == 0;   // reads the buffers, which live until here
}

// Each try starts from an empty catalogue. The goods are deleted and committed first, and then the
// same transaction object is started again for the count.
void emptyCatalogue(fb::Attachment& db)
{
    fb::Transaction tr(db);
    tr.start();
    fb::executeImmediate(tr, QStringLiteral("DELETE FROM TB_GOODSCODE"));
    tr.commit();
    // A full read collects the deleted versions now, not during the next measurement.
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM TB_GOODSCODE"));
    q.fetchOne();
    tr.commit();
}

// Microseconds for one try. The index statistics are timed apart from the insert, so the rows/s
// figures leave them out.
struct Timing {
    double readUs = 0;     // read + check
    double insertUs = 0;   // the inserts and their commits
    double statisticsUs = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 rows = argValue(args, QStringLiteral("--rows"), 5000);
    // At least one run, so that timings is never empty and the median index below is valid.
    const int runs = int(std::max<qint64>(1, argValue(args, QStringLiteral("--runs"), 3)));
    // The batch is held at 2 or more, so the batched pass never turns into the commit-per-row pass
    // that the loop below also makes with rowsPerCommit 1.
    const int batch = int(std::max<qint64>(2, argValue(args, QStringLiteral("--batch"), TGoodsImportOptions().batchRows)));

    QTemporaryDir root;
    const int keep = args.indexOf(QStringLiteral("--keep"));
    // Index 0 is the program's name, so --keep counts only at index 1 or later, and only with a
    // folder after it. Otherwise the files go into the temporary folder, which is removed when
    // root is destroyed.
    const QDir dir(keep > 0 && keep + 1 < args.size() ? args.at(keep + 1) : root.path());
    GridTable table;
    {
        // The source database lives only inside these braces. The goods are listed into table, and
        // then source goes out of scope.
        const auto source = createBenchDatabase(dir.filePath(QStringLiteral("source.fdb")));
        ShopSize shop;
        shop.goods = rows;
        shop.customers = 10;
        shop.sales = 0;
        shop.purchases = 0;
        printGenerated(GenerateShop(*source, shop, printProgress));
        table = goodsTable(TGoodsStore(*source).List());
    }
    // The title row takes one of the sheet's rows, so the limit is reached at kXlsMaxRows - 1
    // goods.
    if (table.rows.size() + 1 > kXlsMaxRows) {
        std::fprintf(stderr, "an .xls sheet holds at most %d rows\n", kXlsMaxRows);
        return 1;
    }
    const QString xls = dir.filePath(QStringLiteral("goods.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("goods.xlsx"));
    if (!WriteGridFile(table, GridExportFormat::Xls, xls) || !writeXlsx(table, xlsx)) {
        std::fprintf(stderr, "cannot write the workbooks\n");
        return 1;
    }
    const auto target = createBenchDatabase(dir.filePath(QStringLiteral("target.fdb")));
    const QString size = QStringLiteral("%1 rows").arg(table.rows.size());

    // Four combinations in all: each file imported once in batches and once with a commit per row.
    for (const QString& path : {xls, xlsx}) {
        for (const int rowsPerCommit : {batch, 1}) {
            // A commit per row takes long; once is enough to see it.
            const int tries = rowsPerCommit == 1 ? 1 : runs;
            std::vector<Timing> timings;
            for (int t = 0; t < tries; ++t) {
                emptyCatalogue(*target);
                Timing timing;
                QElapsedTimer clock;
                clock.start();
                const TWorkbookResult read = ReadWorkbook(path);
                const TGoodsImportCheck check = CheckGoodsImportRows(read.sheet);
                timing.readUs = double(clock.nsecsElapsed()) / 1000.0;
                // Every row must come through the check. A single refused or dropped row makes the
                // count differ, and the program stops with exit code 1.
                if (!read.ok() || !check.ok() || check.rows.size() != table.rows.size()) {
                    std::fprintf(stderr, "%s: %s%s\n", qPrintable(path), qPrintable(read.message), qPrintable(check.message));
                    return 1;
                }
                TGoodsImportOptions options;
                options.batchRows = rowsPerCommit;
                options.statisticsFrom = int(check.rows.size()) + 1;   // timed on its own below
                TGoodsImport import(*target);
                clock.restart();
                const TGoodsImportResult result = import.Insert(check.rows, options);
                timing.insertUs = double(clock.nsecsElapsed()) / 1000.0;
                if (!result.ok()) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(result.message));
                    return 1;
                }
                clock.restart();
                import.ComputeStatistics();
                timing.statisticsUs = double(clock.nsecsElapsed()) / 1000.0;
                timings.push_back(timing);
            }
            // The tries are ordered by read plus insert, and the middle one is taken whole,
            // statistics time included. Three runs give index 1; with an even count the upper
            // middle is taken, for example index 2 of 4.
            std::sort(timings.begin(), timings.end(),
                      [](const Timing& a, const Timing& b) { return a.readUs + a.insertUs < b.readUs + b.insertUs; });
            const Timing& m = timings[timings.size() / 2];
            const double n = double(table.rows.size());
            const QString label = QStringLiteral("import %1 (%2 KiB), %3")
                                      .arg(QFileInfo(path).suffix())
                                      .arg(QFileInfo(path).size() / 1024)
                                      .arg(rowsPerCommit == 1 ? QStringLiteral("a commit per row")
                                                              : QStringLiteral("batches of %1").arg(rowsPerCommit));
            // The rates divide the row count by seconds. For example, 5000 rows with 250 ms of
            // read+check and insert together give 20000 rows/s. The insert-alone rate uses
            // insertUs only.
            std::printf("%-42s %-12s read+check %8.1f ms  insert %9.1f ms  together %8.0f rows/s  "
                        "(insert alone %8.0f rows/s; index statistics %6.1f ms)\n",
                        qPrintable(label), qPrintable(size), m.readUs / 1000, m.insertUs / 1000,
                        n / ((m.readUs + m.insertUs) / 1e6), n / (m.insertUs / 1e6), m.statisticsUs / 1000);
            // Flushing shows each result while the next combination runs, even when stdout is a
            // pipe.
            std::fflush(stdout);
        }
    }
    return 0;
}
