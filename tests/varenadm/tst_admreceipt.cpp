// varenadm receipt: a copy of a stored entry's receipt as a PDF file, run in-process on a real database.
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "sales/SalesPosting.h"
#include "shell/UserInfoStore.h"
#include "support/AdmRun.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

// Money from a whole number of won.
Money won(qint64 w) { return Money::fromWon(w); }

// Runs an external tool and returns its standard output. On a timeout or a nonzero exit it returns
// "<program> failed: " plus its error text instead, so the caller's contains() check fails and
// shows why.
QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The printed text without blanks (the reader spaces words by their gaps).
QString pdfText(const QString& file)
{
    // Written to standard output ("-"). Because blanks are stripped, expected strings such as
    // "합계금액:25,500" carry no spaces.
    return tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
        .remove(QRegularExpression(QStringLiteral("\\s+")));
}

} // namespace

// Unlike the other command tests, every test function gets a fresh environment and database from
// init. The clock is fixed, and one sale plus one later payment are recorded for customer 1.
class TstAdmReceipt : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<FbTestDb> db_;
    // Filled from Pay.SALESCODE after InsertEntry, which sets the code of each posted entry.
    QString saleCode_;
    QString paymentCode_;

private slots:
    void init()
    {
        // Fixed at 14:05:09 on 2024-03-15. The payment dated 03-16 is expected to print 14:05 as
        // well, so the date comes from the entry and the time from this clock.
        Clock::install(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9))));
        env_ = std::make_unique<TestEnv>();
        env_->writeDeployConf();
        db_ = std::make_unique<FbTestDb>(SchemaScript());
        fb::Attachment& db = db_->attachment();
        Exec(db, QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CARDNO, CUSTNAME, TOTAMOUNT, MISUPAY, BONUSPOINT) "
                                "VALUES (1, '0012345', '김민수', 0, 0, 0)"));
        Exec(db, QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME, GDOUTPAY1, GDOUTPAY2, GDOUTPAY3) "
                                "VALUES (1, '안개꽃 한단', 12000, 12000, 12000)"));
        TUserInfoRow shop;
        shop.SANGHO = QStringLiteral("바렌 꽃집");
        shop.NOTICE = QStringLiteral("이용해 주셔서 감사합니다.");
        // Saves the shop name and notice. The name is expected at the head of the copy, as "바렌꽃집"
        // once blanks are removed.
        TUserInfoStore(db).Save(shop);

        // The counter is shared through a pointer, so every copy of the lambda counts on together.
        // The code is the day as yyyyMMdd plus six digits; a first call for 2024-03-15 gives
        // 20240315000001, the code the refusal rows use.
        auto counter = std::make_shared<int>(0);
        TSalesPosting posting(db, [counter](const QDate& d) {
            return d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(++*counter, 6, 10, QLatin1Char('0'));
        });
        TCustInfo cust;
        cust.CustNo = 1;
        TPostingEntry sale;
        sale.Kind = EntryKind::Sale;
        sale.Date = QDate(2024, 3, 15);
        sale.Damdang = QStringLiteral("김직원");
        TSaleLine a;
        a.gCode = 1;
        a.GoodsName = QStringLiteral("안개꽃 한단");
        a.Danga = won(12000);
        a.Qty = 2;
        // No gCode: the copy shows this line's prices but not its name (see the saleCopy check).
        TSaleLine b;   // typed in without a code
        b.GoodsName = QStringLiteral("포장비");
        b.Danga = won(1500);
        b.Qty = 1;
        sale.Lines = {a, b};
        // The total is 25,500 (2 × 12,000 + 1 × 1,500), with 20,000 paid in cash. The 5,500 not
        // paid, less the later 3,000 payment, is the 2,500 the sale copy shows as still owed.
        sale.Pay = MixedPayment(won(25500), won(20000), won(0), won(0), won(0), won(5500), cust);
        QVERIFY(posting.InsertEntry(cust, sale).ok());
        saleCode_ = sale.Pay.SALESCODE;

        TPostingEntry pay;
        pay.Kind = EntryKind::Payment;
        pay.Date = QDate(2024, 3, 16);
        pay.Damdang = QStringLiteral("김직원");
        pay.Pay = BalancePayment(won(3000), won(0), won(0), won(0), cust);
        QVERIFY(posting.InsertEntry(cust, pay).ok());
        paymentCode_ = pay.Pay.SALESCODE;
    }
    // Uninstalls the fixed clock after the objects that may read it are gone, so nothing after
    // this test sees 2024-03-15.
    void cleanup()
    {
        db_.reset();
        env_.reset();
        Clock::install(nullptr);
    }

    void saleCopy()
    {
        // A logo in the program folder is printed too.
        QImage logo(kReceiptLogoWidth, kReceiptLogoHeight, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        QVERIFY(SaveReceiptLogo(logo, ReceiptLogoFile()));
        const QString file = env_->file(QStringLiteral("copies/sale.pdf"));
        const AdmResult r = RunAdm({QStringLiteral("receipt"), db_->path(), saleCode_, file});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        // On success the command prints the path of the PDF it wrote, and nothing else.
        QCOMPARE(r.out, file + u'\n');
        const QString text = pdfText(file);
        // With blanks removed, one goods line runs together. "안개꽃한단12,000224,000" is the name, the
        // unit price 12,000, the quantity 2 and the amount 24,000.
        for (const QString& want : {
                 QStringLiteral("바렌꽃집"),
                 QStringLiteral("안개꽃한단12,000224,000"),
                 QStringLiteral("1,50011,500"),                 // no name: typed in without a code
                 QStringLiteral("합계금액:25,500"),
                 QStringLiteral("현금지불:20,000"),
                 QStringLiteral("고객성명:김민수"),
                 QStringLiteral("미수금액:2,500"),               // as it is now, after the later payment
                 QStringLiteral("판매일:2024.03.1514:05(금)담당자:김직원"),
                 QStringLiteral("거래No.:") + saleCode_ + QStringLiteral("카드No.:0012345"),
             })
            QVERIFY2(text.contains(want), qPrintable(want + QStringLiteral(" not in ") + text));
        const QString images = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        QVERIFY2(images.contains(QRegularExpression(QStringLiteral("\\s800\\s+150\\s"))), qPrintable(images));
        QVERIFY(env_->dialogs().shown().empty());
    }

    // init gave this test a fresh environment with no logo saved, so no image may be listed. A
    // payment copy has no goods table and no total.
    void paymentCopy()
    {
        const QString file = env_->file(QStringLiteral("payment.pdf"));
        const AdmResult r = RunAdm({QStringLiteral("receipt"), db_->path(), paymentCode_, file});
        QCOMPARE(r.status, 0);
        const QString text = pdfText(file);
        QVERIFY2(text.contains(QStringLiteral("현금지불:3,000")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("판매일:2024.03.1614:05(토)")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("상품명")) && !text.contains(QStringLiteral("합계금액")), qPrintable(text));
        const QString images = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        QVERIFY2(!images.contains(QStringLiteral("image")), qPrintable(images));
    }

    // The database path and the output file exist only once init has run, after this data
    // function. So the rows carry %DB and %OUT, which refusals replaces; "%DB.missing" becomes the
    // database path with ".missing" added.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");   // %DB the database, %OUT the file
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("nothing") << QStringList{} << 2 << "expected DATABASE, SALECODE and FILE.pdf";
        QTest::newRow("no file") << QStringList{"%DB", "20240315000001"} << 2 << "expected DATABASE, SALECODE and FILE.pdf";
        QTest::newRow("too many") << QStringList{"%DB", "20240315000001", "%OUT", "x"} << 2 << "expected DATABASE";
        QTest::newRow("empty code") << QStringList{"%DB", "", "%OUT"} << 2 << "the sales code is empty";
        QTest::newRow("unknown option") << QStringList{"%DB", "20240315000001", "%OUT", "--copies=2"} << 2 << "unknown option";
        QTest::newRow("no such code") << QStringList{"%DB", "20240315999999", "%OUT"} << 1
                                      << "no sale, payment or deposit has the code 20240315999999";
        // Well-formed arguments that fail, an unknown code or a missing database, give 1.
        // Malformed ones give 2.
        QTest::newRow("no such database") << QStringList{"%DB.missing", "20240315000001", "%OUT"} << 1
                                          << "no such database file";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, err);
        const QString file = env_->file(QStringLiteral("refused.pdf"));
        for (QString& a : args)
            a.replace(QLatin1String("%DB"), db_->path()).replace(QLatin1String("%OUT"), file);
        const AdmResult r = RunAdm(QStringList{QStringLiteral("receipt")} + args);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // No refusal leaves a PDF behind, whatever its status.
        QVERIFY(!QFileInfo::exists(file));
    }

    void listedInTheHelp()
    {
        const AdmResult r = RunAdm({QStringLiteral("--help")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral("varenadm receipt DATABASE SALECODE FILE.pdf")));
    }
};

// Unlike the other command tests, which use the GUILESS form, this creates a GUI application
// object.
QTEST_MAIN(TstAdmReceipt)
#include "tst_admreceipt.moc"
