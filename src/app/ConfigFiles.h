#pragma once
#include "app/IniFile.h"

#include <QPoint>
#include <QSize>
#include <QString>

// The per-PC configuration files beside the program and typed access to their keys. Every accessor
// opens the file, reads or writes and closes it again, so other windows and programs see changes at
// once. Section and key names are spelt as the files have always spelt them.
namespace ConfigFiles {

// The folder of the four files. The data module fixes it once at creation; until then (and after an
// empty argument) it follows AppPaths::programFolder().
void setProgramFolder(const QString& folder);
QString programFolder();

QString varenIniPath();   // "varenstd.ini": user-interface choices
QString varenConfPath();  // "varenstd.conf": connection and devices
QString saleInfoPath();   // "SaleInfo.ini": the dealer's contact, written by the installer
QString formIniPath();    // "FORM.INI": geometry of the postal-code search window

IniFile varenIni();
IniFile varenConf();

enum class File { VarenConf, VarenIni };

// One key of one file with its default when absent.
struct TextKey {
    File file;
    const char* section;
    const char* key;
    const char* def;
    QString read() const;
    bool write(const QString& value) const;
};

struct IntKey {
    File file;
    const char* section;
    const char* key;
    int def;
    int read() const;
    bool write(int value) const;
};

struct BoolKey {
    File file;
    const char* section;
    const char* key;
    bool def;
    bool read() const;
    bool write(bool value) const;
};

} // namespace ConfigFiles

// varenstd.conf
namespace VarenConf {
using ConfigFiles::BoolKey;
using ConfigFiles::IntKey;
using ConfigFiles::TextKey;
inline constexpr ConfigFiles::File kFile = ConfigFiles::File::VarenConf;

inline constexpr char kApp[] = "APP";
inline constexpr char kDbms[] = "DBMS";
inline constexpr char kReader[] = "READER";
inline constexpr char kCid[] = "CID";
inline constexpr char kPrinter[] = "Printer";

inline constexpr char kNone[] = "NONE";  // no device chosen

// 1 = single PC, 0 = shared, -1 = not decided (start-up asks).
inline constexpr IntKey AppType{kFile, kApp, "TYPE", -1};
inline constexpr TextKey DbmsComName{kFile, kDbms, "COMNAME", ""};
inline constexpr TextKey DbmsIp{kFile, kDbms, "IP", ""};
inline constexpr TextKey DbmsId{kFile, kDbms, "ID", ""};
inline constexpr TextKey DbmsPw{kFile, kDbms, "PW", ""};  // stored encrypted; callers apply the cipher
inline constexpr TextKey DbmsPort{kFile, kDbms, "PORT", "3050"};
inline constexpr TextKey ReaderModel{kFile, kReader, "MODEL", kNone};
inline constexpr TextKey ReaderComPort{kFile, kReader, "COMPORT", kNone};
inline constexpr IntKey ReaderLeft{kFile, kReader, "LEFT", 1};
inline constexpr IntKey ReaderLength{kFile, kReader, "LENGTH", 7};
inline constexpr TextKey ReaderMessage{kFile, kReader, "Message", ""};
inline constexpr TextKey CidModel{kFile, kCid, "MODEL", kNone};
inline constexpr TextKey CidComPort{kFile, kCid, "COMPORT", kNone};
inline constexpr IntKey PrinterIndx{kFile, kPrinter, "indx", 0};
// The receipt printer's name beside its position: positions move when printers are added.
inline constexpr TextKey PrinterName{kFile, kPrinter, "name", ""};

int appType();
bool setAppType(int type);

struct DbmsSettings {
    QString comName;
    QString ip;
    QString id;
    QString storedPw;  // as stored: encrypted text
    QString port = QStringLiteral("3050");
};
DbmsSettings readDbms();
bool writeDbms(const DbmsSettings& s);

struct ReaderSettings {
    QString model = QString::fromLatin1(kNone);
    QString comPort = QString::fromLatin1(kNone);
    int left = 1;
    int length = 7;
    QString message;
};
ReaderSettings readReader();
bool writeReader(const ReaderSettings& s);

struct CidSettings {
    QString model = QString::fromLatin1(kNone);
    QString comPort = QString::fromLatin1(kNone);
};
CidSettings readCid();
bool writeCid(const CidSettings& s);

int printerIndex();
bool setPrinterIndex(int index);
QString printerName();
bool setPrinterName(const QString& name);

} // namespace VarenConf

// varenstd.ini (besides window geometry and grid layouts, which their components keep)
namespace VarenIni {
using ConfigFiles::BoolKey;
using ConfigFiles::IntKey;
using ConfigFiles::TextKey;
inline constexpr ConfigFiles::File kFile = ConfigFiles::File::VarenIni;

inline constexpr char kEnabled[] = "ENABLED";
inline constexpr char kBackup[] = "BACKUP";
inline constexpr char kBackupPath[] = "BACKUPPATH";

inline constexpr BoolKey SimpleMode{kFile, "SIMPLEMODE", kEnabled, false};
inline constexpr BoolKey PrnRecipt{kFile, "PrnRecipt", kEnabled, false};
inline constexpr BoolKey ParentsClose{kFile, "PARENTSCLOSE", kEnabled, true};
inline constexpr BoolKey ParentsCloseP{kFile, "PARENTSCLOSEP", kEnabled, true};
inline constexpr BoolKey ParentBClose{kFile, "PARENTBCLOSE", kEnabled, true};
inline constexpr IntKey FindGdLeft{kFile, "FINDGD", "LEFT", 40};
inline constexpr IntKey FindGdTop{kFile, "FINDGD", "TOP", 70};
inline constexpr IntKey FindBuyGdLeft{kFile, "FINDBUYGD", "LEFT", 40};
inline constexpr IntKey FindBuyGdTop{kFile, "FINDBUYGD", "TOP", 70};
inline constexpr IntKey FindCustIndx{kFile, "FINDCUST", "INDX", 0};
inline constexpr IntKey TimeSheetWidth{kFile, "TIMESHEET", "WIDTH", 1024};
inline constexpr IntKey TimeSheetHeight{kFile, "TIMESHEET", "HEIGHT", 655};
inline constexpr IntKey ScheduleWidth{kFile, "SCHEDULE", "WIDTH", 1024};
inline constexpr IntKey ScheduleHeight{kFile, "SCHEDULE", "HEIGHT", 655};
inline constexpr IntKey CameraIndex{kFile, "CAMERA", "index", -1};
// BACKUP/PATH defaults to the program folder's "backup": see backupPath().
inline constexpr TextKey BackupPathKey{kFile, kBackup, "PATH", ""};
inline constexpr BoolKey BackupFtpb{kFile, kBackup, "FTPB", false};
inline constexpr BoolKey BackupVaren{kFile, kBackup, "VAREN", false};
inline constexpr TextKey BackupHost{kFile, kBackup, "HOST", ""};
inline constexpr IntKey BackupPort{kFile, kBackup, "PORT", 21};
inline constexpr TextKey BackupUid{kFile, kBackup, "UID", ""};
inline constexpr TextKey BackupUpw{kFile, kBackup, "UPW", ""};  // stored encrypted; callers apply the cipher
inline constexpr TextKey BackupPath1{kFile, kBackupPath, "1", ""};  // last folder on the server
inline constexpr TextKey BackupPath2{kFile, kBackupPath, "2", ""};  // last folder on this PC

bool simpleMode();
bool setSimpleMode(bool on);
bool printReceipt();
bool setPrintReceipt(bool on);
bool parentsClose();
bool setParentsClose(bool on);
bool parentsCloseP();
bool setParentsCloseP(bool on);
bool parentBClose();
bool setParentBClose(bool on);

QPoint findGoodsPos();
bool setFindGoodsPos(const QPoint& p);
QPoint findBuyGoodsPos();
bool setFindBuyGoodsPos(const QPoint& p);
int findCustIndex();
bool setFindCustIndex(int index);
QSize timeSheetSize();  // also the cash book window's size
bool setTimeSheetSize(const QSize& s);
QSize scheduleSize();
bool setScheduleSize(const QSize& s);
int cameraIndex();
bool setCameraIndex(int index);

QString defaultBackupPath();  // program folder + "backup"
QString backupPath();
bool setBackupPath(const QString& path);

struct BackupSettings {
    QString path;
    bool ftp = false;    // FTPB: upload the local backup
    bool varen = false;  // VAREN: use the maker's FTP server
    QString host;
    int port = 21;
    QString uid;
    QString storedUpw;   // as stored: encrypted text
};
BackupSettings readBackup();
// The local backup window keeps the folder and the upload box...
bool writeBackupLocal(const QString& path, bool ftp);
// ...and the FTP account dialog the account.
bool writeFtpAccount(const QString& host, const QString& uid, const QString& storedUpw, int port, bool varen);

} // namespace VarenIni
