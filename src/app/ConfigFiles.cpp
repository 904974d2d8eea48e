/*
 * Maps named keys to two INI files in the program folder and bundles them into typed settings.
 * Each TextKey, IntKey or BoolKey holds a file choice plus a Latin-1 section, key and default.
 * Every read or write builds a fresh IniFile for that file's path, so each call sees the folder as
 * it is at that moment. The folder is the one given to ConfigFiles::setProgramFolder, else
 * AppPaths::programFolder. The VarenConf and VarenIni functions read and write groups of keys
 * through these key objects.
 */
#include "app/ConfigFiles.h"

#include "app/AppPaths.h"

#include <QDir>

namespace {

// An override for the configuration files alone; while it is empty, programFolder defers to
// AppPaths.
QString& fixedFolder()
{
    static QString folder;
    return folder;
}

QString inFolder(const char* name) { return QDir(ConfigFiles::programFolder()).filePath(QLatin1String(name)); }

// Any File value other than VarenConf selects varenstd.ini.
IniFile fileOf(ConfigFiles::File f)
{
    return f == ConfigFiles::File::VarenConf ? ConfigFiles::varenConf() : ConfigFiles::varenIni();
}

QString l1(const char* s) { return QString::fromLatin1(s); }

} // namespace

namespace ConfigFiles {

void setProgramFolder(const QString& folder)
{
    // Made absolute at call time: a relative "cfg" set while the working folder is /w becomes
    // /w/cfg and stays there if the working folder changes later.
    fixedFolder() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString programFolder()
{
    return fixedFolder().isEmpty() ? AppPaths::programFolder() : fixedFolder();
}

QString varenIniPath() { return inFolder("varenstd.ini"); }
QString varenConfPath() { return inFolder("varenstd.conf"); }
QString saleInfoPath() { return inFolder("SaleInfo.ini"); }
QString formIniPath() { return inFolder("FORM.INI"); }

IniFile varenIni() { return IniFile(varenIniPath()); }
IniFile varenConf() { return IniFile(varenConfPath()); }

// Section, key and default are Latin-1 literals converted on every call, while the value is passed
// through as a QString.
QString TextKey::read() const { return fileOf(file).readString(l1(section), l1(key), l1(def)); }
bool TextKey::write(const QString& value) const { return fileOf(file).writeString(l1(section), l1(key), value); }

int IntKey::read() const { return fileOf(file).readInteger(l1(section), l1(key), def); }
bool IntKey::write(int value) const { return fileOf(file).writeInteger(l1(section), l1(key), value); }

bool BoolKey::read() const { return fileOf(file).readBool(l1(section), l1(key), def); }
bool BoolKey::write(bool value) const { return fileOf(file).writeBool(l1(section), l1(key), value); }

} // namespace ConfigFiles

namespace VarenConf {

int appType() { return AppType.read(); }
bool setAppType(int type) { return AppType.write(type); }

DbmsSettings readDbms()
{
    DbmsSettings s;
    s.comName = DbmsComName.read();
    s.ip = DbmsIp.read();
    s.id = DbmsId.read();
    // The password field is copied exactly as stored; nothing here decrypts it.
    s.storedPw = DbmsPw.read();
    s.port = DbmsPort.read();
    return s;
}

bool writeDbms(const DbmsSettings& s)
{
    // Every key is attempted even after a failure, so that as much as possible is kept.
    bool ok = DbmsComName.write(s.comName);
    // The write stands left of && so that it runs even when ok is already false; written as ok &&
    // write, the first failure would skip the remaining keys.
    ok = DbmsIp.write(s.ip) && ok;
    ok = DbmsId.write(s.id) && ok;
    ok = DbmsPw.write(s.storedPw) && ok;
    ok = DbmsPort.write(s.port) && ok;
    return ok;
}

ReaderSettings readReader()
{
    ReaderSettings s;
    s.model = ReaderModel.read();
    s.comPort = ReaderComPort.read();
    s.left = ReaderLeft.read();
    s.length = ReaderLength.read();
    s.message = ReaderMessage.read();
    return s;
}

bool writeReader(const ReaderSettings& s)
{
    // Same pattern as writeDbms: every key is written, and the result is true only if all writes
    // succeeded.
    bool ok = ReaderModel.write(s.model);
    ok = ReaderComPort.write(s.comPort) && ok;
    ok = ReaderLeft.write(s.left) && ok;
    ok = ReaderLength.write(s.length) && ok;
    ok = ReaderMessage.write(s.message) && ok;
    return ok;
}

CidSettings readCid()
{
    CidSettings s;
    s.model = CidModel.read();
    s.comPort = CidComPort.read();
    return s;
}

bool writeCid(const CidSettings& s)
{
    bool ok = CidModel.write(s.model);
    ok = CidComPort.write(s.comPort) && ok;
    return ok;
}

int printerIndex() { return PrinterIndx.read(); }
bool setPrinterIndex(int index) { return PrinterIndx.write(index); }
QString printerName() { return PrinterName.read(); }
bool setPrinterName(const QString& name) { return PrinterName.write(name); }

} // namespace VarenConf

namespace VarenIni {

bool simpleMode() { return SimpleMode.read(); }
bool setSimpleMode(bool on) { return SimpleMode.write(on); }
bool printReceipt() { return PrnRecipt.read(); }
bool setPrintReceipt(bool on) { return PrnRecipt.write(on); }
bool parentsClose() { return ParentsClose.read(); }
bool setParentsClose(bool on) { return ParentsClose.write(on); }
bool parentsCloseP() { return ParentsCloseP.read(); }
bool setParentsCloseP(bool on) { return ParentsCloseP.write(on); }
bool parentBClose() { return ParentBClose.read(); }
bool setParentBClose(bool on) { return ParentBClose.write(on); }

QPoint findGoodsPos() { return {FindGdLeft.read(), FindGdTop.read()}; }
bool setFindGoodsPos(const QPoint& p)
{
    // x is written first and y is written whatever the outcome of x; the result is true only if
    // both succeeded.
    const bool ok = FindGdLeft.write(p.x());
    return FindGdTop.write(p.y()) && ok;
}

QPoint findBuyGoodsPos() { return {FindBuyGdLeft.read(), FindBuyGdTop.read()}; }
bool setFindBuyGoodsPos(const QPoint& p)
{
    const bool ok = FindBuyGdLeft.write(p.x());
    return FindBuyGdTop.write(p.y()) && ok;
}

int findCustIndex() { return FindCustIndx.read(); }
bool setFindCustIndex(int index) { return FindCustIndx.write(index); }

QSize timeSheetSize() { return {TimeSheetWidth.read(), TimeSheetHeight.read()}; }
bool setTimeSheetSize(const QSize& s)
{
    const bool ok = TimeSheetWidth.write(s.width());
    return TimeSheetHeight.write(s.height()) && ok;
}

QSize scheduleSize() { return {ScheduleWidth.read(), ScheduleHeight.read()}; }
bool setScheduleSize(const QSize& s)
{
    const bool ok = ScheduleWidth.write(s.width());
    return ScheduleHeight.write(s.height()) && ok;
}

int cameraIndex() { return CameraIndex.read(); }
bool setCameraIndex(int index) { return CameraIndex.write(index); }

// Built from the configuration files' folder on each call, so it follows
// ConfigFiles::setProgramFolder.
QString defaultBackupPath() { return QDir(ConfigFiles::programFolder()).filePath(QStringLiteral("backup")); }

QString backupPath()
{
    // Reads with defaultBackupPath as the fallback instead of the key's own default, because a
    // fixed Latin-1 literal cannot hold the program folder. An unset key therefore yields the
    // computed path.
    return ConfigFiles::varenIni().readString(l1(BackupPathKey.section), l1(BackupPathKey.key), defaultBackupPath());
}

bool setBackupPath(const QString& path) { return BackupPathKey.write(path); }

BackupSettings readBackup()
{
    BackupSettings s;
    // Goes through backupPath, so an unset path reads as the computed default rather than the
    // key's literal default.
    s.path = backupPath();
    s.ftp = BackupFtpb.read();
    s.varen = BackupVaren.read();
    s.host = BackupHost.read();
    s.port = BackupPort.read();
    s.uid = BackupUid.read();
    s.storedUpw = BackupUpw.read();
    return s;
}

bool writeBackupLocal(const QString& path, bool ftp)
{
    const bool ok = setBackupPath(path);
    return BackupFtpb.write(ftp) && ok;
}

bool writeFtpAccount(const QString& host, const QString& uid, const QString& storedUpw, int port, bool varen)
{
    // storedUpw is written exactly as passed; nothing here encrypts it. Every key is still
    // attempted after a failure.
    bool ok = BackupHost.write(host);
    ok = BackupUid.write(uid) && ok;
    ok = BackupUpw.write(storedUpw) && ok;
    ok = BackupPort.write(port) && ok;
    ok = BackupVaren.write(varen) && ok;
    return ok;
}

} // namespace VarenIni
