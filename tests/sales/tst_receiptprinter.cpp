// The receipt printer: which system printer takes the receipt, what the user is told when it cannot
// be printed (the entry is stored already, so nothing is thrown), and the PDF file kept when no
// printer is installed at all.
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/SharedRecords.h"
#include "sales/MiniPrinter.h"
#include "shell/UserInfoStore.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The printed text of a PDF file without blanks (pdftotext spaces words by their gaps).
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

TPrnInfo payment(const QString& code)
{
    TPrnInfo p;
    p.FCust = true;
    p.FCustCardNo = QStringLiteral("0012345");
    p.FCustName = QStringLiteral("김민수");
    p.FCashPay = Money::fromWon(10000);
    p.FMisu = Money::fromWon(2500);
    p.FDamdang = QStringLiteral("김직원");
    p.FDateTime = QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9));
    p.FSCODE = code;
    return p;
}

} // namespace

class TstReceiptPrinter : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;

    void feed(const QStringList& printers)
    {
        TMiniPrnter::SetPrinterSource([printers] { return printers; });
    }

private slots:
    void init()
    {
        env_ = std::make_unique<TestEnv>();
        TMiniPrnter::ForgetFileNotice();
        UserInfo().FSangho = QStringLiteral("바렌 꽃집");
        UserInfo().FTel = QStringLiteral("02-765-4321");
    }
    void cleanup()
    {
        TMiniPrnter::SetPrinterSource(nullptr);
        UserInfo() = TUserInfo();
        env_.reset();
    }

    void noPrinterKeepsPdfFiles()
    {
        feed({});
        QImage logo(kReceiptLogoWidth, kReceiptLogoHeight, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QVERIFY(SaveReceiptLogo(logo, ReceiptLogoFile()));

        TSaleLine l;
        l.GoodsName = QStringLiteral("장미꽃다발특대형고급포장세트상품");
        l.Danga = Money::fromWon(25000);
        l.Qty = 2;
        TPrnInfo sale = payment(QStringLiteral("20240315000012"));
        sale.FSaleSumPay = Money::fromWon(50000);
        sale.FCashPay = Money::fromWon(50000);
        QVERIFY(TMiniPrnter().DoMiniPrnter(sale, {l}));
        const QString first = env_->file(QStringLiteral("receipts/20240315000012.pdf"));
        QVERIFY(QFileInfo::exists(first));
        const QString text = pdfText(first);
        QVERIFY2(text.contains(QStringLiteral("거래No.:20240315000012카드No.:0012345")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("장미꽃다발특대형고급포25,000250,000")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("바렌꽃집")), qPrintable(text));
        // Told once where the files go.
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        QCOMPARE(env_->dialogs().last()->icon, MsgIcon::Information);
        QVERIFY2(env_->dialogs().last()->text.contains(QDir::toNativeSeparators(TMiniPrnter::ReceiptFolder())),
                 qPrintable(env_->dialogs().last()->text));

        // A payment (no goods lines) later in the same run: kept as well, nothing more said.
        QVERIFY(TMiniPrnter().DoMiniPrnter(payment(QStringLiteral("20240315000013"))));
        const QString second = env_->file(QStringLiteral("receipts/20240315000013.pdf"));
        QVERIFY(QFileInfo::exists(second));
        const QString paid = pdfText(second);
        QVERIFY2(paid.contains(QStringLiteral("현금지불:10,000")), qPrintable(paid));
        QVERIFY2(!paid.contains(QStringLiteral("합계금액")), qPrintable(paid));
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
    }

    void fileThatCannotBeWritten()
    {
        feed({});
        // "receipts" is taken by a file: the folder cannot be made.
        env_->writeFile(QStringLiteral("receipts"), "x");
        QVERIFY(!TMiniPrnter().DoMiniPrnter(payment(QStringLiteral("20240315000014"))));
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        QCOMPARE(env_->dialogs().last()->icon, MsgIcon::Warning);
        QVERIFY(env_->dialogs().last()->text.contains(QStringLiteral("거래 내용은 저장되었습니다.")));
    }

    void printerByNameAndPosition_data()
    {
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chosen");   // empty: no printer at the stored position
        const QStringList after{"varen-test-Laser", "varen-test-Photo", "varen-test-POS"};
        QTest::newRow("a printer added before the receipt printer") << after << 1 << "varen-test-POS" << "varen-test-POS";
        QTest::newRow("stored before names were kept") << after << 2 << "" << "varen-test-POS";
        QTest::newRow("named printer removed") << after << 0 << "varen-test-Old" << "varen-test-Laser";
        QTest::newRow("nothing at the position") << QStringList{"varen-test-Laser"} << 3 << "" << "";
    }
    void printerByNameAndPosition()
    {
        QFETCH(QStringList, printers);
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(QString, chosen);
        feed(printers);
        QVERIFY(VarenConf::setPrinterIndex(position));
        QVERIFY(VarenConf::setPrinterName(name));
        const TReceiptPrinterChoice choice = TMiniPrnter::ChosenPrinter();
        QCOMPARE(choice.name, chosen);

        // The fed names are no printers of this machine: the job is refused with a clear message and
        // the caller goes on; nothing is kept as a file instead.
        QVERIFY(!TMiniPrnter().DoMiniPrnter(payment(QStringLiteral("20240315000015"))));
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        const ScriptedDialogs::Shown& box = *env_->dialogs().last();
        QCOMPARE(box.title, QStringLiteral("영수증 인쇄"));
        QCOMPARE(box.icon, MsgIcon::Warning);
        if (chosen.isEmpty())
            QVERIFY2(box.text.startsWith(QStringLiteral("영수증 프린터를 찾을 수 없습니다.")), qPrintable(box.text));
        else
            QVERIFY2(box.text.startsWith(QStringLiteral("영수증을 인쇄하지 못했습니다.\n프린터: %1\n").arg(chosen)), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("거래 내용은 저장되었습니다.")));
        QVERIFY(!QFileInfo::exists(TMiniPrnter::ReceiptFolder()));
    }

    void missingSettingsFileTakesTheFirstPrinter()
    {
        feed({"varen-test-A", "varen-test-B"});
        QVERIFY(!QFileInfo::exists(ConfigFiles::varenConfPath()));
        QCOMPARE(TMiniPrnter::ChosenPrinter().name, QStringLiteral("varen-test-A"));
    }
};

QTEST_MAIN(TstReceiptPrinter)
#include "tst_receiptprinter.moc"
