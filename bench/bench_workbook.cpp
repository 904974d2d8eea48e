// The goods import's reading: the generated shop's goods written as an .xls (this program's own
// export writer) and as an .xlsx (shared strings, as Excel writes them), then read back and checked
// (ReadWorkbook + CheckGoodsImportRows), beside the bare libraries doing only their part: libfreexl
// visiting every cell, and libzip unpacking the sheet under an XML reader that keeps nothing.
//
//   bench_workbook [--rows N] [--runs N] [--keep FOLDER]   (--keep: the two workbooks are left there)
#include "BenchUtil.h"
#include "ShopGenerator.h"

#include "controls/GridExportTable.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "goods/Workbook.h"
#include "goods/WorkbookRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <freexl.h>
#include <zip.h>

namespace {

// The goods of the shop as the import's nine columns, titles first. Every seventh price is a text
// with a thousands separator and every eleventh stock a "-", as hand-kept lists have them.
GridTable goodsTable(fb::Attachment& db)
{
    GridTable table;
    table.titles = GoodsImportTitles();
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT GDIDNO, GOODSNAME, GDBARCODE, GDSPEC, GDINPAY, GDOUTPAY1, GDOUTPAY2, "
                                   "GDOUTPAY3, GDINITQTY FROM TB_GOODSCODE ORDER BY GDIDNO"));
    q.execute();
    while (q.fetch()) {
        // Each row has kGoodsImportColumns cells in query order: the id, three texts, four prices
        // as won text with their number, and the initial quantity.
        QVector<GridCell> row(kGoodsImportColumns);
        for (int c = 0; c < kGoodsImportColumns; ++c) {
            GridCell& cell = row[c];
            if (c >= 1 && c <= 3) {
                cell.text = q.field(c).toString();
            } else if (c >= 4 && c <= 7) {
                const Money m = q.field(c).toMoney();
                cell.text = m.toWonText();
                cell.number = double(m.won());
            } else {
                cell.text = QString::number(q.field(c).toInt64());
                cell.number = double(q.field(c).toInt64());
            }
        }
        // `n` is the index the row is about to take. Rows 0, 7, 14 and so on get a text price,
        // rows 0, 11, 22 and so on a "-" stock, and row 0 gets both.
        const qint64 n = table.rows.size();
        if (n % 7 == 0) {
            row[4].number.reset();
            // Without its number, xlsxOf writes the cell as a shared string. The price is raised
            // by 1000 so that, for example, 2500 won becomes "3,500", with a separator.
            row[4].text = QLocale(QLocale::English).toString(q.field(4).toMoney().won() + 1000);
        }
        if (n % 11 == 0) {
            row[8].number.reset();
            row[8].text = QStringLiteral("-");
        }
        table.rows.append(row);
    }
    tr.commit();
    return table;
}

QString xmlText(const QString& s)
{
    // Escapes &, <, > and quotes so that shared strings holding them still parse as element text.
    return s.toHtmlEscaped();
}

// An .xlsx of the table with a shared string table, as Excel writes one.
QByteArray xlsxOf(const GridTable& table, const QString& path)
{
    QStringList shared;
    QHash<QString, int> index;
    // Returns a string's position in the shared table and adds the string the first time it
    // appears: titles A, B, A give 0, 1, 0.
    const auto sharedIndex = [&](const QString& s) {
        auto it = index.find(s);
        if (it == index.end()) {
            it = index.insert(s, int(shared.size()));
            shared.append(s);
        }
        return *it;
    };
    QString sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                   "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    const auto addRow = [&](int r, const QVector<GridCell>& cells) {
        sheet += QStringLiteral("<row r=\"%1\">").arg(r);
        for (int c = 0; c < cells.size(); ++c) {
            const QString ref = WorkbookColumnName(c) + QString::number(r);
            // A numeric cell is written inline as its text. A cell with neither a number nor text
            // is left out of the row altogether.
            if (cells[c].number)
                sheet += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, cells[c].text);
            else if (!cells[c].text.isEmpty())
                sheet += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(sharedIndex(cells[c].text));
        }
        sheet += QStringLiteral("</row>");
    };
    // The titles go into sheet row 1 as text cells, so the goods start at row 2.
    QVector<GridCell> titles;
    for (const QString& t : table.titles)
        titles.append(GridCell{t, std::nullopt, false});
    addRow(1, titles);
    for (int r = 0; r < table.rows.size(); ++r)
        addRow(r + 2, table.rows[r]);
    sheet += QStringLiteral("</sheetData></worksheet>");
    QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                 "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    for (const QString& s : shared)
        sst += QStringLiteral("<si><t>%1</t></si>").arg(xmlText(s));
    sst += QStringLiteral("</sst>");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    const QList<std::pair<QString, QByteArray>> parts = {
        {QStringLiteral("_rels/.rels"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
                        "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"%1/officeDocument\" "
                        "Target=\"xl/workbook.xml\"/></Relationships>").arg(rel).toUtf8()},
        {QStringLiteral("xl/workbook.xml"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/"
                        "spreadsheetml/2006/main\" xmlns:r=\"%1\"><sheets><sheet name=\"상품\" sheetId=\"1\" "
                        "r:id=\"rId1\"/></sheets></workbook>").arg(rel).toUtf8()},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
                        "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"%1/worksheet\" "
                        "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"%1/sharedStrings\" "
                        "Target=\"sharedStrings.xml\"/></Relationships>").arg(rel).toUtf8()},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet.toUtf8()},
        {QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8()},
    };
    int error = 0;
    // ZIP_TRUNCATE replaces a workbook left by an earlier run with --keep.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return {};
    for (const auto& [name, data] : parts) {
        // With a last argument of 0 libzip does not free the buffers, which stay owned by `parts`.
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
    }
    zip_close(z);   // reads the buffers, which live until here
    QFile f(path);
    // main takes the empty result, whether from a failed open or a failed read, as failure.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// libfreexl alone: open, and fetch every cell of the first sheet's nine columns.
qint64 bareXls(const QString& path)
{
    const void* h = nullptr;
    qint64 cells = 0;
    // Only when both the open and the sheet selection succeed are cells counted; otherwise the
    // result is 0.
    if (freexl_open(QFile::encodeName(path).constData(), &h) == FREEXL_OK && freexl_select_active_worksheet(h, 0) == FREEXL_OK) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        freexl_worksheet_dimensions(h, &rows, &columns);
        for (unsigned int r = 0; r < rows; ++r) {
            // Columns are capped at nine, the import's width, and null cells are not counted.
            for (unsigned short c = 0; c < std::min<unsigned short>(columns, 9); ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK && v.type != FREEXL_CELL_NULL)
                    ++cells;
            }
        }
    }
    freexl_close(h);
    return cells;
}

// libzip and the XML reader alone: every part unpacked and tokenized, nothing kept.
qint64 bareXlsx(const QString& path)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return 0;
    qint64 tokens = 0;
    // Only the shared strings and the sheet are unpacked, the two parts that hold the data.
    for (const char* name : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        zip_file_t* f = zip_fopen(z, name, 0);
        QByteArray data;
        char buf[65536];
        zip_int64_t n;
        // Each part is read in 64 KiB chunks into one buffer, and tokenizing starts only after the
        // whole part is read.
        while (f && (n = zip_fread(f, buf, sizeof buf)) > 0)
            data.append(buf, n);
        if (f)
            zip_fclose(f);
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
    }
    // The archive was opened read-only, so it is closed without writing anything.
    zip_discard(z);
    return tokens;
}

double medianMicros(int runs, const std::function<void()>& fn)
{
    std::vector<double> us;
    for (int i = 0; i < runs; ++i)
        us.push_back(microsPerRun(1, [&](int) { fn(); }));
    std::sort(us.begin(), us.end());
    // Each run is timed alone and the middle value is taken: with 9 runs, the fifth-fastest, so
    // one slow run does not move the result.
    return us[us.size() / 2];
}

void printLine(const QString& operation, const QString& size, double us, qint64 rows, double bareUs)
{
    // rows/s is rows over the program's seconds: 5000 rows in 20000 us give 250000 rows/s. The
    // ratio is program time over bare-library time, 0 when the bare time is 0.
    std::printf("%-34s %-26s program %10.1f us/op %10.0f rows/s   bare library %10.1f us/op   ratio %5.2f\n",
                qPrintable(operation), qPrintable(size), us, rows / (us / 1e6), bareUs, bareUs > 0 ? us / bareUs : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 rows = argValue(app.arguments(), QStringLiteral("--rows"), 5000);
    // At least one run, so medianMicros always has a value to take.
    const int runs = int(std::max<qint64>(1, argValue(app.arguments(), QStringLiteral("--runs"), 9)));

    QTemporaryDir root;
    const int keep = app.arguments().indexOf(QStringLiteral("--keep"));
    // The folder is the argument after --keep; index 0 is the program itself. Without --keep, or
    // with nothing after it, the temporary folder is used and removed at exit.
    const QDir dir(keep > 0 && keep + 1 < app.arguments().size() ? app.arguments().at(keep + 1) : root.path());
    GridTable table;
    {
        const auto database = createBenchDatabase(dir.filePath(QStringLiteral("workbook.fdb")));
        ShopSize shop;
        shop.goods = rows;
        shop.customers = 10;
        shop.sales = 0;
        shop.purchases = 0;
        printGenerated(GenerateShop(*database, shop, printProgress));
        table = goodsTable(*database);
    }
    // The + 1 is for the title row.
    if (table.rows.size() + 1 > kXlsMaxRows) {
        std::fprintf(stderr, "an .xls sheet holds at most %d rows\n", kXlsMaxRows);
        return 1;
    }

    const QString xls = dir.filePath(QStringLiteral("goods.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("goods.xlsx"));
    if (!WriteGridFile(table, GridExportFormat::Xls, xls) || xlsxOf(table, xlsx).isEmpty()) {
        std::fprintf(stderr, "cannot write the workbooks\n");
        return 1;
    }
    const QString size = QStringLiteral("%1 rows x 9 columns").arg(table.rows.size());

    // Each format pairs its file with its label and its bare reader. The label's %1 receives the
    // file's size in KiB after timing.
    for (const auto& [path, label, bare] :
         {std::tuple{xls, QStringLiteral("read + check .xls (%1 KiB)"), &bareXls},
          std::tuple{xlsx, QStringLiteral("read + check .xlsx (%1 KiB)"), &bareXlsx}}) {
        int goods = 0;
        QString failure;
        // The path is captured as the copy `p` because a structured binding cannot be captured by
        // a lambda before C++20.
        const double us = medianMicros(runs, [&, p = path] {
            const TWorkbookResult r = ReadWorkbook(p);
            const TGoodsImportCheck check = CheckGoodsImportRows(r.sheet);
            goods = int(check.rows.size());
            // The read's message is used when the read failed, and the check's message otherwise.
            // An empty message is taken as success below.
            failure = r.ok() ? check.message : r.message;
        });
        // Every written goods row must come back as a checked row, or the timing is not reported.
        if (!failure.isEmpty() || goods != table.rows.size()) {
            std::fprintf(stderr, "%s: %d goods read of %lld: %s\n", qPrintable(path), goods, qint64(table.rows.size()),
                         qPrintable(failure));
            return 1;
        }
        // The bare reader is timed in the same way, on the same file, after the program has been
        // timed.
        const double bareUs = medianMicros(runs, [&, p = path] { (void)bare(p); });
        printLine(label.arg(QFileInfo(path).size() / 1024), size, us, goods, bareUs);
    }
    return 0;
}
