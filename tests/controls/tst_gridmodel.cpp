// The grid's data side: typed rows from the database and from code, display formats, the
// filter/sort proxy with its footer, and the stored layout format.
#include "app/Money.h"
#include "controls/GridFormat.h"
#include "controls/GridLayoutStore.h"
#include "controls/GridModel.h"
#include "controls/GridProxy.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "support/FbTestDb.h"

#include <QtTest>

namespace {

// Wraps a whole-won amount so rows and expectations can build Money without going through text.
Money won(qint64 w) { return Money::fromWon(w); }
QVariant mv(const Money& m) { return QVariant::fromValue(m); }
// Parses decimal text, so fractional amounts such as 0.0001 reach the model exactly rather than
// through a double.
QVariant mv(const char* text) { return QVariant::fromValue(Money::parse(QString::fromLatin1(text))); }

// Column texts in the order the proxy shows the rows.
QStringList shown(const GridProxy& proxy, int column)
{
    // Reads the display role row by row through the proxy, so each expected list is in the proxy's
    // order, after its sorting and filtering.
    QStringList out;
    for (int r = 0; r < proxy.rowCount(); ++r)
        out << proxy.index(r, column).data().toString();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test. Each slot ending in _data fills the table of rows that
// the slot of the same name runs once per row.
class TestGridModel : public QObject {
    Q_OBJECT
private slots:
    void numberFormats_data();
    void numberFormats();
    void dateFormats_data();
    void dateFormats();
    void loadsTypedValuesFromDatabase();
    void declaredColumnsKeepTheirPlace();
    void rowsFromCode();
    void sortsOnTypedValues_data();
    void sortsOnTypedValues();
    void multiColumnSort();
    void toggleSort();
    void filterAndFooter();
    void newColumnSetDropsSortAndFilter();
    void layoutFormat();
};

// Covers three things. Money and integer values share the grouping syntax: "##,###,##0" and ",0"
// both give grouped whole numbers. An empty format groups money but not integers, as the default
// rows show. "#" marks an optional digit.
void TestGridModel::numberFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("grid money") << mv(won(1234567)) << "##,###,##0" << "1,234,567";
    QTest::newRow("report money") << mv(won(1234567)) << ",0" << "1,234,567";
    // Half-way cases round away from zero: -1234.5 becomes -1,235, not -1,234.
    QTest::newRow("money rounds half away") << mv("-1234.5") << "##,###,##0" << "-1,235";
    QTest::newRow("money zero") << mv(won(0)) << "##,###,##0" << "0";
    QTest::newRow("money no grouping") << mv(won(-1234567)) << "0" << "-1234567";
    QTest::newRow("money default") << mv(won(1000)) << "" << "1,000";
    QTest::newRow("money decimals") << mv("1234.5") << "#,##0.00" << "1,234.50";
    QTest::newRow("money optional decimals") << mv("1.5") << "0.##" << "1.5";
    QTest::newRow("money optional none") << mv("2") << "0.##" << "2";
    // A negative amount that rounds to zero at two places prints "0.00", without a minus sign.
    QTest::newRow("money tiny negative") << mv("-0.0001") << "#,##0.00" << "0.00";
    // The raw value counts ten-thousandths; raw 1 is 0.0001, as loadsTypedValuesFromDatabase
    // shows. The smallest qint64 has no positive qint64 of the same size, yet all its digits and
    // four decimals must print.
    QTest::newRow("money extreme") << mv(Money::fromRaw(std::numeric_limits<qint64>::min())) << "#,##0.0000"
                                   << "-922,337,203,685,477.5808";
    QTest::newRow("integer grouped") << QVariant(qlonglong(1234567)) << ",0" << "1,234,567";
    QTest::newRow("integer plain") << QVariant(qlonglong(-1234567)) << "" << "-1234567";
    // Every digit in "#,###" is optional, so zero prints as empty text rather than "0".
    QTest::newRow("integer optional zero") << QVariant(qlonglong(0)) << "#,###" << "";
    QTest::newRow("double") << QVariant(2.5) << "0.00" << "2.50";
    // A double goes through the same rounding: -12345.678 with no decimals gives -12,346.
    QTest::newRow("double grouped") << QVariant(-12345.678) << ",0" << "-12,346";
}

// The column is declared Auto, so its type is taken from the appended value. Every number,
// whatever its type, must also come back right-aligned and vertically centred.
void TestGridModel::numberFormats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    GridModel m;
    m.setColumns({GridColumn(QStringLiteral("V"), QStringLiteral("V"), GridType::Auto, format)});
    m.appendRow({value});
    QCOMPARE(m.displayText(0, 0), text);
    QCOMPARE(m.index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

// Format letters are matched without regard to case. "mm" reads as month in the date part and as
// minutes after an hour field, and "n" also gives minutes. One letter gives an unpadded field, a
// slash becomes "-", and quoted text is copied as it stands.
void TestGridModel::dateFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("grid") << "yyyy.MM.dd hh:mm:ss" << "2024.03.05 14:07:09";
    QTest::newRow("lower-case month") << "yyyy.mm.dd hh:mm:ss" << "2024.03.05 14:07:09";
    // With no year in front, "mm" at the start is still the month (03), while the "mm" after "hh:"
    // is minutes (07).
    QTest::newRow("month first") << "mm.dd hh:mm:ss" << "03.05 14:07:09";
    QTest::newRow("upper-case time") << "yyyy.mm.dd HH:MM:SS" << "2024.03.05 14:07:09";
    QTest::newRow("report") << "yyyy-MM-dd hh:mm:ss" << "2024-03-05 14:07:09";
    // The slash in the format does not reach the output; the date separator "-" is printed
    // instead.
    QTest::newRow("separator") << "yyyy/mm/dd" << "2024-03-05";
    QTest::newRow("short fields") << "yy-m-d h:n" << "24-3-5 14:7";
    QTest::newRow("quoted") << "'Date' dd \"at\" hh" << "Date 05 at 14";
    // An empty format falls back to the same year-first, 24-hour text that the database test shows
    // by default.
    QTest::newRow("default") << "" << "2024-03-05 14:07:09";
}

void TestGridModel::dateFormats()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    // Month, day, minute and second are all single digits, so each row shows whether its field is
    // padded.
    const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9));
    QCOMPARE(GridFormat::formatDateTime(dt, format), text);
}

// Loads a LEFT JOIN result and checks that each column's type is taken from the result. It also
// checks that money keeps four decimal places and that NULL stays apart from zero. The second
// customer has no group, a fraction of one ten-thousandth, a negative balance, zero orders and no
// date.
void TestGridModel::loadsTypedValuesFromDatabase()
{
    FbTestDb db(SchemaScript());
    db.runScript(QStringLiteral(
        "INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME) VALUES (1, '일반');\n"
        "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, GROUPIDNO, CUSTNAME, TOTAMOUNT, MISUPAY, ORDCNT, REGDATE, DMSMS) "
        "VALUES (1, 1, '김철수', 1234567.5, 0, 3, '2024-03-05 14:07:09', 1);\n"
        "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, GROUPIDNO, CUSTNAME, TOTAMOUNT, MISUPAY, ORDCNT, REGDATE, DMSMS) "
        "VALUES (2, NULL, '이영희', 0.0001, -500, 0, NULL, 0);\n"));
    // The query runs inside a started transaction. Loading happens before the commit, so the rows
    // are read while the transaction is still open.
    fb::Transaction tr(db.attachment());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT CUSTOMERIDNO, CUSTGROUPNAME, CUSTNAME, TOTAMOUNT, MISUPAY, ORDCNT, REGDATE, "
                                   "CAST(REGDATE AS DATE) AS REGDAY, DMSMS FROM TB_CUSTOMER LEFT JOIN TB_CUSTOMERGROUP "
                                   "ON GROUPIDNO = CUSTGROUPIDNO ORDER BY CUSTOMERIDNO"));
    GridModel m;
    // The return value is the number of rows read, here the two customers in CUSTOMERIDNO order.
    QCOMPARE(m.loadFromQuery(q), 2);
    tr.commit();

    // No columns were declared, so there is one column per selected field, in SELECT order: nine.
    QCOMPARE(m.columnCount(), 9);
    QCOMPARE(m.column(3).field, QStringLiteral("TOTAMOUNT"));
    QCOMPARE(m.columnType(0), GridType::Integer);
    QCOMPARE(m.columnType(2), GridType::Text);
    QCOMPARE(m.columnType(3), GridType::Money);
    QCOMPARE(m.columnType(6), GridType::DateTime);
    // REGDATE is a timestamp, but the CAST to DATE gives a Date column, which is shown without a
    // time.
    QCOMPARE(m.columnType(7), GridType::Date);
    // Exact to the ten-thousandth, shown whole.
    QCOMPARE(m.money(0, 3), Money::parse(u"1234567.5"));
    // Stored 0.0001 becomes raw 1, with no loss to a double.
    QCOMPARE(m.money(1, 3), Money::fromRaw(1));
    // 1234567.5 is kept exactly but shown whole under the default money format; the .5 rounds away
    // from zero to 1,234,568.
    QCOMPARE(m.displayText(0, 3), QStringLiteral("1,234,568"));
    QCOMPARE(m.displayText(1, 4), QStringLiteral("-500"));
    QCOMPARE(m.displayText(0, 2), QStringLiteral("김철수"));
    QCOMPARE(m.value(0, 6).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    QCOMPARE(m.displayText(0, 6), QStringLiteral("2024-03-05 14:07:09"));
    QCOMPARE(m.displayText(0, 7), QStringLiteral("2024-03-05"));
    // NULLs: no text, and told apart from zero.
    QVERIFY(m.isNull(1, 1));
    QVERIFY(m.isNull(1, 6));
    QCOMPARE(m.displayText(1, 6), QString());
    // An order count of zero is a real value, not NULL, and shows as "0".
    QVERIFY(!m.isNull(1, 5));
    QCOMPARE(m.displayText(1, 5), QStringLiteral("0"));

    // The report windows: every number ",0"; flags as check boxes.
    m.setTypeFormat(GridType::Integer, QStringLiteral(",0"));
    m.setColumnFormat(6, QStringLiteral("yyyy.mm.dd"));
    QCOMPARE(m.displayText(0, 6), QStringLiteral("2024.03.05"));
    // DMSMS was loaded without a declaration, so it stays an Integer column and has no check
    // state.
    QCOMPARE(m.index(0, 8).data(Qt::CheckStateRole), QVariant());  // still a number
    GridModel flags;
    // Only DMSMS is declared, as a Flag. Hide keeps the undeclared CUSTNAME out of sight, and the
    // declared column stays at position 0.
    flags.setColumns({GridColumn(QStringLiteral("DMSMS"), QStringLiteral("문자거부"), GridType::Flag)});
    // The same query object is reused: the transaction is restarted first and then given new SQL.
    tr.start();
    q.setSql(QStringLiteral("SELECT CUSTNAME, DMSMS FROM TB_CUSTOMER ORDER BY CUSTOMERIDNO"));
    flags.loadFromQuery(q, GridModel::ExtraFields::Hide);
    tr.commit();
    // Value 1 shows as Checked and value 0 as Unchecked. The cell is centred, and value() gives a
    // bool rather than the stored number.
    QCOMPARE(flags.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(flags.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(flags.index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(flags.value(0, 0), QVariant(true));
}

// Five columns are declared and the query selects six fields, four of them declared. Declared
// columns keep their order. SBIGO is declared but not selected, so it holds NULL. The two extra
// fields follow the declared ones, hidden, in query order: 5 + 2 = 7 columns.
void TestGridModel::declaredColumnsKeepTheirPlace()
{
    FbTestDb db(SchemaScript());
    db.runScript(QStringLiteral(
        "INSERT INTO TB_SALES (SALESIDNO, SALECODE, SCUSTIDNO, SGJONG, SDATETIME, SSALEPAY, SCASHPAY, SITEMS) "
        "VALUES (1, '20240305000001', 7, '판매', '2024-03-05 10:00:00', 30000, 20000, 2);\n"));
    GridModel m;
    // Declared with a format and a Sum footer. Loading must keep both, since the load only
    // supplies the values.
    GridColumn pay(QStringLiteral("SSALEPAY"), QStringLiteral("판매금액"), GridType::Money, QStringLiteral("##,###,##0"));
    pay.footer = GridFooter::Sum;
    GridColumn cash(QStringLiteral("SCASHPAY"), QStringLiteral("입금액 | 현금"), GridType::Money, QStringLiteral("##,###,##0"));
    m.setColumns({GridColumn(QStringLiteral("SGJONG"), QStringLiteral("구분")),
                  GridColumn(QStringLiteral("SDATETIME"), QStringLiteral("거래일시"), GridType::DateTime,
                             QStringLiteral("yyyy.MM.dd hh:mm:ss")),
                  pay, cash, GridColumn(QStringLiteral("SBIGO"), QStringLiteral("비고"))});
    fb::Transaction tr(db.attachment());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT SALESIDNO, SALECODE, SCASHPAY, SGJONG, SDATETIME, SSALEPAY FROM TB_SALES"));
    // Hide keeps SALESIDNO and SALECODE as columns but marks them not visible.
    QCOMPARE(m.loadFromQuery(q, GridModel::ExtraFields::Hide), 1);
    tr.commit();
    QCOMPARE(m.columnCount(), 7);
    QCOMPARE(m.column(0).field, QStringLiteral("SGJONG"));
    QCOMPARE(m.displayText(0, 1), QStringLiteral("2024.03.05 10:00:00"));
    QCOMPARE(m.displayText(0, 3), QStringLiteral("20,000"));
    QVERIFY(m.isNull(0, 4));  // declared, not in the query
    QCOMPARE(m.column(5).field, QStringLiteral("SALESIDNO"));
    QVERIFY(!m.column(5).visible);
    // A field name given as text is found without regard to case.
    QCOMPARE(m.value(0, QStringLiteral("salecode")).toString(), QStringLiteral("20240305000001"));
    // A title split by " | " is shown whole in the plain header role. The group and leaf roles
    // give the part before and the part after the separator.
    QCOMPARE(m.headerData(3, Qt::Horizontal).toString(), QStringLiteral("입금액 | 현금"));
    QCOMPARE(m.headerData(3, Qt::Horizontal, GridModel::GroupTitleRole).toString(), QStringLiteral("입금액"));
    QCOMPARE(m.headerData(3, Qt::Horizontal, GridModel::LeafTitleRole).toString(), QStringLiteral("현금"));

    // A failing query leaves the model empty and reports the engine's error.
    tr.start();
    q.setSql(QStringLiteral("SELECT NOSUCHCOLUMN FROM TB_SALES"));
    // The engine's error escapes loadFromQuery as fb::Error. The test then rolls back the
    // transaction it started.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m.loadFromQuery(q));
    tr.rollback();
    QCOMPARE(m.rowCount(), 0);
}

// Fills rows from code instead of a query, with each value converted to its column's type.
void TestGridModel::rowsFromCode()
{
    GridModel m;
    m.setColumns({GridColumn(QStringLiteral("ACTIDNO"), QStringLiteral("일련번호"), GridType::Integer),
                  GridColumn(QStringLiteral("ACTINPAY"), QStringLiteral("수입금액"), GridType::Money),
                  GridColumn(QStringLiteral("ACTDATETIME"), QStringLiteral("거래일시"), GridType::DateTime),
                  GridColumn(QStringLiteral("GJNAME"), QStringLiteral("계정명"))});
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    // appendRow and insertRowAt each emit rowsInserted once, two signals in all.
    m.appendRow({1, mv(won(100000)), QDateTime(QDate(2024, 2, 28), QTime(9, 0)), QStringLiteral("매출")});
    // Newest in front, as the cash book builds its rows.
    m.insertRowAt(0, {2, mv(won(-30000)), QDateTime(QDate(2024, 3, 2), QTime(9, 0)), QStringLiteral("경비")});
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(m.value(0, 0).toLongLong(), 2);
    QCOMPARE(m.value(1, 3).toString(), QStringLiteral("매출"));

    // Values are converted to the column's type; what cannot be converted is NULL.
    QVERIFY(m.setValue(0, 1, QStringLiteral("1234.5")));
    QCOMPARE(m.money(0, 1), Money::parse(u"1234.5"));
    QVERIFY(m.setValue(0, 1, 700));
    QCOMPARE(m.money(0, 1), won(700));
    QVERIFY(m.setValue(0, 1, QStringLiteral("1,234")));
    QVERIFY(m.isNull(0, 1));
    // A QDate written into a DateTime column becomes midnight of that day.
    QVERIFY(m.setValue(0, QStringLiteral("actdatetime"), QDate(2024, 3, 1)));
    QCOMPARE(m.value(0, 2).toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    QVERIFY(m.setValue(0, 0, QStringLiteral("x")));
    QVERIFY(m.isNull(0, 0));
    // The row index is out of range, so setValue reports failure.
    QVERIFY(!m.setValue(5, 0, 1));

    // Removes the row inserted at the front, leaving the row with id 1.
    m.removeRowAt(0);
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.value(0, 0).toLongLong(), 1);
    QCOMPARE(m.columnCount(), 4);
    // clear drops the rows but keeps the four declared columns.
    m.clear();
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.columnCount(), 4);
}

// Sorting uses the typed value, not the display text. 1,000 sorts after 100, and dates in
// day-first format sort by date. NULL sorts first when ascending. Latin text ignores case, so "A"
// comes before "a2".
void TestGridModel::sortsOnTypedValues_data()
{
    QTest::addColumn<GridType>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("ascending");
    QTest::newRow("money, not text") << GridType::Money << "##,###,##0"
                                      << QVariantList{mv(won(100)), mv(won(9)), mv(won(-5)), mv(won(1000))}
                                      << QStringList{"-5", "9", "100", "1,000"};
    // The NULL value shows as empty text and sorts before both fractions.
    QTest::newRow("money fractions") << GridType::Money << "0.####"
                                     << QVariantList{mv("0.0002"), mv("0.0001"), QVariant()}
                                     << QStringList{"", "0.0001", "0.0002"};
    QTest::newRow("integers") << GridType::Integer << "" << QVariantList{10, 2, 33, -1}
                              << QStringList{"-1", "2", "10", "33"};
    QTest::newRow("dates, not text") << GridType::Date << "dd.mm.yyyy"
                                     << QVariantList{QDate(2024, 1, 2), QDate(2023, 12, 31), QDate(2024, 1, 1)}
                                     << QStringList{"31.12.2023", "01.01.2024", "02.01.2024"};
    QTest::newRow("date-times") << GridType::DateTime << "mm.dd hh:mm:ss"
                                << QVariantList{QDateTime(QDate(2024, 1, 1), QTime(0, 0, 1)),
                                                QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), QVariant()}
                                << QStringList{"", "12.31 23:59:59", "01.01 00:00:01"};
    QTest::newRow("korean") << GridType::Text << ""
                            << QVariantList{QStringLiteral("하나"), QStringLiteral("가나"), QStringLiteral("나비"),
                                            QStringLiteral("가")}
                            << QStringList{"가", "가나", "나비", "하나"};
    QTest::newRow("latin without case") << GridType::Text << ""
                                        << QVariantList{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a2")}
                                        << QStringList{"A", "a2", "b"};
}

// The descending result must be the exact reverse of the ascending one, so NULLs move to the end.
// After clearSort, the proxy's first row is again the model's first row.
void TestGridModel::sortsOnTypedValues()
{
    QFETCH(GridType, type);
    QFETCH(QString, format);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, ascending);
    GridModel m;
    m.setColumns({GridColumn(QStringLiteral("V"), QStringLiteral("V"), type, format)});
    for (const QVariant& v : values)
        m.appendRow({v});
    GridProxy proxy;
    proxy.setGridModel(&m);
    proxy.setSortKeys({{0, Qt::AscendingOrder}});
    QCOMPARE(shown(proxy, 0), ascending);
    proxy.setSortKeys({{0, Qt::DescendingOrder}});
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(shown(proxy, 0), descending);
    proxy.clearSort();
    QCOMPARE(proxy.index(0, 0).data().toString(), m.displayText(0, 0));
}

// The rows are sorted by group ascending, then by amount descending. Group 가 has amounts 10 (id
// 2), 10 (id 4) and 300 (id 5), giving 5, 2, 4. Group 나 has 20 (id 3) and 5 (id 1), giving 3, 1.
void TestGridModel::multiColumnSort()
{
    GridModel m;
    m.setColumns({GridColumn(QStringLiteral("GRP"), QStringLiteral("그룹")),
                  GridColumn(QStringLiteral("PAY"), QStringLiteral("금액"), GridType::Money),
                  GridColumn(QStringLiteral("ID"), QStringLiteral("번호"), GridType::Integer)});
    m.appendRow({QStringLiteral("나"), mv(won(5)), 1});
    m.appendRow({QStringLiteral("가"), mv(won(10)), 2});
    m.appendRow({QStringLiteral("나"), mv(won(20)), 3});
    m.appendRow({QStringLiteral("가"), mv(won(10)), 4});
    m.appendRow({QStringLiteral("가"), mv(won(300)), 5});
    GridProxy proxy;
    proxy.setGridModel(&m);
    proxy.setSortKeys({{0, Qt::AscendingOrder}, {1, Qt::DescendingOrder}});
    // Ties keep the model's order (2 before 4).
    QCOMPARE(shown(proxy, 2), (QStringList{"5", "2", "4", "3", "1"}));
    // Sorted rows stay sorted when a window appends one.
    m.appendRow({QStringLiteral("가"), mv(won(50)), 6});
    QCOMPARE(shown(proxy, 2), (QStringList{"5", "6", "2", "4", "3", "1"}));
}

// A second argument of false makes a key list with only this column; clicking it again flips the
// direction. True adds the column to the list, or flips it where it already stands. Traced here:
// [1 asc], [1 desc], [1 desc, 0 asc], [1 asc, 0 asc], then [0 asc].
void TestGridModel::toggleSort()
{
    GridModel m;
    m.setColumns({GridColumn(QStringLiteral("A"), QStringLiteral("A")), GridColumn(QStringLiteral("B"), QStringLiteral("B"))});
    GridProxy proxy;
    proxy.setGridModel(&m);
    using K = QList<GridSortKey>;
    proxy.toggleSort(1, false);
    QCOMPARE(proxy.sortKeys(), (K{{1, Qt::AscendingOrder}}));
    proxy.toggleSort(1, false);
    QCOMPARE(proxy.sortKeys(), (K{{1, Qt::DescendingOrder}}));
    proxy.toggleSort(0, true);
    QCOMPARE(proxy.sortKeys(), (K{{1, Qt::DescendingOrder}, {0, Qt::AscendingOrder}}));
    proxy.toggleSort(1, true);
    QCOMPARE(proxy.sortKeys(), (K{{1, Qt::AscendingOrder}, {0, Qt::AscendingOrder}}));
    // Column 0 was ascending in the list, yet it comes back ascending rather than flipped. A plain
    // toggle on a column that is not the only key starts a new list with that column ascending.
    proxy.toggleSort(0, false);
    QCOMPARE(proxy.sortKeys(), (K{{0, Qt::AscendingOrder}}));
}

// Footers cover the rows the proxy shows. Text shows a fixed label, Sum adds the column's values,
// and Count counts the rows. Three amounts of 0.1 and one NULL sum to exactly 0.3. The order
// counts sum to 10,000.
void TestGridModel::filterAndFooter()
{
    GridModel m;
    GridColumn id(QStringLiteral("CUSTOMERIDNO"), QStringLiteral("일련번호"), GridType::Integer);
    id.footer = GridFooter::Text;
    id.footerText = QStringLiteral("합계");
    GridColumn pay(QStringLiteral("MISUPAY"), QStringLiteral("미수금액"), GridType::Money, QStringLiteral("#,##0.0"));
    pay.footer = GridFooter::Sum;
    GridColumn cnt(QStringLiteral("ORDCNT"), QStringLiteral("구매횟수"), GridType::Integer, QStringLiteral(",0"));
    cnt.footer = GridFooter::Sum;
    GridColumn rows(QStringLiteral("CUSTNAME"), QStringLiteral("고객성명"));
    rows.footer = GridFooter::Count;
    m.setColumns({id, rows, pay, cnt, GridColumn(QStringLiteral("EMAIL"), QStringLiteral("전자우편"))});
    m.appendRow({1, QStringLiteral("김철수"), mv("0.1"), 1000, QStringLiteral("Kim@Example.com")});
    m.appendRow({2, QStringLiteral("박김치"), mv("0.1"), 2000, QStringLiteral("park@example.com")});
    m.appendRow({3, QStringLiteral("이영희"), mv("0.1"), 3000, QString()});
    m.appendRow({4, QStringLiteral("김영수"), QVariant(), 4000, QStringLiteral("KIM2@mail.kr")});
    GridProxy proxy;
    proxy.setGridModel(&m);
    QSignalSpy footer(&proxy, &GridProxy::footerChanged);

    QCOMPARE(proxy.footerText(0), QStringLiteral("합계"));
    // Money adds exactly, with the NULL in row 4 skipped, so the total is 0.3 and not the double
    // sum.
    QCOMPARE(proxy.footerValue(2).value<Money>(), Money::parse(u"0.3"));  // exact: no 0.30000000000000004
    QCOMPARE(proxy.footerText(2), QStringLiteral("0.3"));
    QCOMPARE(proxy.footerText(3), QStringLiteral("10,000"));
    QCOMPARE(proxy.footerText(1), QStringLiteral("4"));

    // A syllable anywhere in the name.
    proxy.setColumnFilter(1, QStringLiteral("김"));
    QCOMPARE(shown(proxy, 0), (QStringList{"1", "2", "4"}));
    QVERIFY(footer.count() > 0);
    QCOMPARE(proxy.footerText(2), QStringLiteral("0.2"));
    QCOMPARE(proxy.footerText(3), QStringLiteral("7,000"));
    QCOMPARE(proxy.footerText(1), QStringLiteral("3"));
    // Decomposed jamo as some input methods send them find the composed syllables.
    proxy.setColumnFilter(1, QStringLiteral("영수").normalized(QString::NormalizationForm_D));
    QCOMPARE(shown(proxy, 0), (QStringList{"4"}));
    // Two columns: both must match; case does not count.
    proxy.setColumnFilter(1, QStringLiteral("김"));
    proxy.setColumnFilter(4, QStringLiteral("kim"));
    QCOMPARE(shown(proxy, 0), (QStringList{"1", "4"}));
    // The display text is searched: thousands separators are part of it.
    proxy.clearFilters();
    // The filter searches the display text: "3,0" matches "3,000" only, and would miss the bare
    // number 3000.
    proxy.setColumnFilter(3, QStringLiteral("3,0"));
    QCOMPARE(shown(proxy, 0), (QStringList{"3"}));
    // Setting empty text removes that column's filter; it does not leave a filter that matches
    // everything.
    proxy.setColumnFilter(3, QString());
    QVERIFY(!proxy.hasFilters());
    QCOMPARE(proxy.rowCount(), 4);

    // Footer follows edits and new rows.
    m.setValue(3, 2, mv("5"));
    QCOMPARE(proxy.footerText(2), QStringLiteral("5.3"));
    m.appendRow({5, QStringLiteral("최"), mv("-5.3"), 0, QString()});
    QCOMPARE(proxy.footerText(2), QStringLiteral("0.0"));
    QCOMPARE(proxy.footerText(1), QStringLiteral("5"));
}

// clear keeps the columns, so the proxy keeps its sort and its filter. Filter "1" matches 1 and
// 21, but not 3. A new column set from setColumns resets both.
void TestGridModel::newColumnSetDropsSortAndFilter()
{
    GridModel m;
    m.setColumns({GridColumn(QStringLiteral("A"), QStringLiteral("A"), GridType::Integer)});
    m.appendRow({2});
    m.appendRow({1});
    GridProxy proxy;
    proxy.setGridModel(&m);
    proxy.setSortKeys({{0, Qt::AscendingOrder}});
    proxy.setColumnFilter(0, QStringLiteral("1"));
    // Same columns reloaded: sort and filter stay.
    m.clear();
    m.appendRow({1});
    m.appendRow({21});
    m.appendRow({3});
    QCOMPARE(shown(proxy, 0), (QStringList{"1", "21"}));
    // Another report's columns: both are dropped.
    m.setColumns({GridColumn(QStringLiteral("B"), QStringLiteral("B"), GridType::Integer)});
    m.appendRow({9});
    m.appendRow({5});
    QVERIFY(proxy.sortKeys().isEmpty());
    QVERIFY(!proxy.hasFilters());
    // With no sort left, rows come out in model order: 9, then 5.
    QCOMPARE(shown(proxy, 0), (QStringList{"9", "5"}));
}

// Columns encode as "field,width,visible" and sort keys as "field,direction", with entries joined
// by ";". A sort flag of true is written as D and false as A.
void TestGridModel::layoutFormat()
{
    GridLayout layout;
    // This field contains ";", "," and "%". The round trip below only holds if the encoding
    // escapes them.
    layout.columns = {{QStringLiteral("SGJONG"), 60, true}, {QStringLiteral("ODD;NAME,%"), 120, false}};
    layout.sort = {{QStringLiteral("SDATETIME"), true}, {QStringLiteral("SGJONG"), false}};
    const QString columns = GridLayoutStore::encodeColumns(layout);
    const QString sort = GridLayoutStore::encodeSort(layout);
    QVERIFY(columns.startsWith(QStringLiteral("SGJONG,60,1;")));
    QCOMPARE(sort, QStringLiteral("SDATETIME,D;SGJONG,A"));
    const GridLayout back = GridLayoutStore::decode(columns, sort);
    QCOMPARE(back.columns.size(), layout.columns.size());
    for (qsizetype i = 0; i < back.columns.size(); ++i) {
        QCOMPARE(back.columns[i].field, layout.columns[i].field);
        QCOMPARE(back.columns[i].width, layout.columns[i].width);
        QCOMPARE(back.columns[i].visible, layout.columns[i].visible);
    }
    QVERIFY(back == layout);

    // Damaged entries are skipped, the rest is kept.
    const GridLayout damaged = GridLayoutStore::decode(QStringLiteral("A,10,1;B,x,1;C,5;;D,-4,1;E,30,0"),
                                                        QStringLiteral("A,X;B,D;,A"));
    QCOMPARE(damaged.columns.size(), 2);
    QCOMPARE(damaged.columns[1].field, QStringLiteral("E"));
    QVERIFY(!damaged.columns[1].visible);
    QCOMPARE(damaged.sort.size(), 1);
    QCOMPARE(damaged.sort[0].field, QStringLiteral("B"));
}

// The class is declared in this .cpp file with Q_OBJECT, so the moc output included at the end is
// needed for the slots to run.
QTEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
