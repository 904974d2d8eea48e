/*
 * Checks InstallQtTranslations against Qt's own Korean catalogues. Each folderContents row builds
 * a temporary folder from copied and deliberately damaged .qm files, installs from it, and
 * compares three texts that Qt shows itself. init checks that no translation is active before each
 * test. cleanup deletes every translator on the application and resets the default locale, so one
 * row cannot leak into the next. koreanWhateverTheLocale installs from the default folder under an
 * English default locale and still expects Korean.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Qt's installed translations folder, the source of every catalogue that the rows copy.
QString qtFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

// True only when all three Korean files are present; rows that copy any file are skipped
// otherwise.
bool haveKoreanCatalogues()
{
    const QDir dir(qtFolder());
    return dir.exists(u"qt_ko.qm"_s) && dir.exists(u"qtbase_ko.qm"_s) && dir.exists(u"qtmultimedia_ko.qm"_s);
}

// Texts Qt shows itself: a standard button, the context menu of a line edit, the file dialog.
void compareQtTexts(bool korean)
{
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), korean ? u"취소"_s : u"Cancel"_s);
    QCOMPARE(QCoreApplication::translate("QLineEdit", "Select All"), korean ? u"모두 선택"_s : u"Select All"_s);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Files of type:"),
             korean ? u"파일 형식:"_s : u"Files of type:"_s);
}

} // namespace

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void folderContents_data();
    void folderContents();
    void koreanWhateverTheLocale();
};

void TestQtTranslations::init()
{
    // Catches a translator left behind by an earlier test, so every test starts from the
    // untranslated texts.
    compareQtTexts(false);
}

void TestQtTranslations::cleanup()
{
    // A deleted translator leaves the application by itself.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
    // Undoes the English default that koreanWhateverTheLocale sets, so the next test starts from
    // the C locale.
    QLocale::setDefault(QLocale::c());
}

void TestQtTranslations::folderContents_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QStringList>("copied");     // from Qt's own folder
    QTest::addColumn<QStringList>("damaged");    // written as garbage
    QTest::addColumn<bool>("korean");

    const QString meta = u"qt_ko.qm"_s, base = u"qtbase_ko.qm"_s, media = u"qtmultimedia_ko.qm"_s;
    // In these rows Korean is expected whenever a readable qtbase_ko.qm is in the folder, whether
    // or not qt_ko.qm loads; without it the English source texts stay.
    QTest::newRow("catalogue with all its parts") << true << QStringList{meta, base, media} << QStringList{} << true;
    QTest::newRow("qtbase alone") << true << QStringList{base} << QStringList{} << true;
    // The catalogue that only names its parts does not load when one is missing.
    QTest::newRow("catalogue missing a part") << true << QStringList{meta, base} << QStringList{} << true;
    // The damaged file is qt_ko.qm itself; the intact qtbase_ko.qm beside it still gives Korean.
    QTest::newRow("damaged catalogue") << true << QStringList{base, media} << QStringList{meta} << true;
    QTest::newRow("damaged qtbase") << true << QStringList{} << QStringList{base} << false;
    // qt_ko.qm alone only names parts that are absent, so nothing is translated.
    QTest::newRow("catalogue without parts") << true << QStringList{meta} << QStringList{} << false;
    QTest::newRow("empty folder") << true << QStringList{} << QStringList{} << false;
    // The folder path is never created, so installation has to cope with a directory that does not
    // exist.
    QTest::newRow("folder missing") << false << QStringList{} << QStringList{} << false;
}

void TestQtTranslations::folderContents()
{
    QFETCH(bool, folderExists);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, damaged);
    QFETCH(bool, korean);
    // Only rows that copy from Qt's folder need the installed catalogues; the damaged-only, empty
    // and missing rows run anywhere.
    if (!copied.isEmpty() && !haveKoreanCatalogues())
        QSKIP("Qt's Korean catalogues are not installed (package qt6-translations-l10n)");

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // For the missing-folder row the path names a subfolder that is never made, and both loops
    // below have empty lists.
    const QString folder = folderExists ? tmp.path() : tmp.filePath(u"missing"_s);
    for (const QString& name : copied)
        QVERIFY(QFile::copy(QDir(qtFolder()).filePath(name), QDir(folder).filePath(name)));
    for (const QString& name : damaged) {
        QFile f(QDir(folder).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 64 copies of one byte value: the file name is right, but the contents are not a
        // catalogue.
        f.write(QByteArray(64, '\x5a'));
    }

    InstallQtTranslations(*QCoreApplication::instance(), folder);
    compareQtTexts(korean);
}

void TestQtTranslations::koreanWhateverTheLocale()
{
    if (!haveKoreanCatalogues())
        QSKIP("Qt's Korean catalogues are not installed (package qt6-translations-l10n)");
    // This default locale alone would select no Korean catalogue, so Korean texts show that the
    // installer picks Korean regardless of the locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    InstallQtTranslations(*QCoreApplication::instance());
    compareQtTexts(true);
}

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
