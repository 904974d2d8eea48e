/*
 * Builds the modal dialog that records where the shared database lives, and saves it to the DBMS
 * section of varenstd.conf. The constructor creates the edits and buttons, lays them out and wires
 * the clicks. It then fills the fields from the settings file when one exists; the password field
 * only ever gets the deployment default. The two find buttons turn a computer name into its first
 * IPv4 address, or an address back into its host name, and write the result, possibly empty, into
 * the other field. Saving checks the required fields, encrypts the password, starts VarenUtil when
 * this PC is the server, writes the settings and closes with accept.
 */
#include "db/FrmServerInfo.h"

#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/ConfigCipher.h"
#include "app/ConfigFiles.h"
#include "app/DeployConfig.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramFiles.h"

#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {
QString title() { return QString::fromUtf16(kAppTitle); }

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so pressing Enter in an edit does not set off Save or a lookup.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* makeEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}
}

TFrmServerInfo::TFrmServerInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmServerInfo"));
    setWindowTitle(QStringLiteral("데이터가 있는 서버 컴퓨터 설정하기"));
    setModal(true);

    edtComname = makeEdit(this, "edtComname");
    edtIp = makeEdit(this, "edtIp");
    edtID = makeEdit(this, "edtID");
    edtID->setToolTip(QStringLiteral("SYSDBA"));
    edtPassword = makeEdit(this, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPortNo = makeEdit(this, "edtPortNo");
    edtPortNo->setToolTip(QStringLiteral("3050"));
    // Digits only, with empty allowed and no range check, so the empty check in btnSaveClick is
    // what catches a missing port.
    edtPortNo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtPortNo));
    checkServer = new QCheckBox(QStringLiteral("서버PC"), this);
    checkServer->setObjectName(QStringLiteral("checkServer"));
    btnFind = makeButton(this, "btnFind", QStringLiteral("IP 구하기"));
    btnFindComputerName = makeButton(this, "btnFindComputerName", QStringLiteral("컴퓨터명 구하기"));
    btnSave = makeButton(this, "btnSave", QStringLiteral("저장"));
    btnCancel = makeButton(this, "btnCancel", QStringLiteral("취소"));

    auto* form = new QFormLayout;
    // Each find button sits beside the field it reads, and its result goes into the other row.
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edtComname, 1);
    nameRow->addWidget(btnFind);
    auto* ipRow = new QHBoxLayout;
    ipRow->addWidget(edtIp, 1);
    ipRow->addWidget(btnFindComputerName);
    form->addRow(QStringLiteral("컴퓨터명"), nameRow);
    form->addRow(QStringLiteral("서버 IP주소"), ipRow);
    form->addRow(QStringLiteral("DB 아이디"), edtID);
    form->addRow(QStringLiteral("DB 비밀번호"), edtPassword);
    form->addRow(QStringLiteral("DB 포트번호"), edtPortNo);
    // An empty label keeps the checkbox in the field column.
    form->addRow(QString(), checkServer);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btnFind, &QPushButton::clicked, this, &TFrmServerInfo::btnFindClick);
    connect(btnFindComputerName, &QPushButton::clicked, this, &TFrmServerInfo::btnFindComputerNameClick);
    connect(btnSave, &QPushButton::clicked, this, &TFrmServerInfo::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The deployment's default password is proposed; the stored one is never loaded into the dialog.
    edtPassword->setText(DeployConfig::current().defaultDbPassword);
    // Without a settings file the connection uses the default port; the field says which.
    edtPortNo->setText(VarenConf::DbmsSettings().port);
    // Values from the file replace the defaults above; an empty stored user shows as SYSDBA.
    if (QFile::exists(ConfigFiles::varenConfPath())) {
        const VarenConf::DbmsSettings s = VarenConf::readDbms();
        edtComname->setText(s.comName);
        edtIp->setText(s.ip);
        edtID->setText(s.id.isEmpty() ? QStringLiteral("SYSDBA") : s.id);
        edtPortNo->setText(s.port);
    }
}

// The lookup blocks the calling thread, so the dialog waits for it. IPv6 addresses are skipped,
// and the first IPv4 address in the resolver's order wins.
QString TFrmServerInfo::firstIPv4Of(const QString& hostName)
{
    const QHostInfo info = QHostInfo::fromName(hostName);
    if (info.error() != QHostInfo::NoError)
        return {};
    for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    }
    return {};
}

QString TFrmServerInfo::hostNameOf(const QString& address)
{
    // Text that is not an address, such as a host name, gives empty without any lookup.
    QHostAddress a;
    if (!a.setAddress(address.trimmed()))
        return {};
    // Given an address text, fromName does a reverse lookup. When no name is found, the host name
    // comes back as the address itself, and that counts as a failure here.
    const QHostInfo info = QHostInfo::fromName(a.toString());
    if (info.error() != QHostInfo::NoError || info.hostName() == a.toString())
        return {};
    return info.hostName();
}

void TFrmServerInfo::btnFindClick()
{
    const QString name = edtComname->text().trimmed();
    if (name.isEmpty()) {
        dialogs().warning(title(), QStringLiteral("컴퓨터 이름을 입력하세요."));
        return;
    }
    // A name that does not resolve clears the IP field rather than keeping the old address.
    edtIp->setText(firstIPv4Of(name));
}

void TFrmServerInfo::btnFindComputerNameClick()
{
    const QString ip = edtIp->text().trimmed();
    if (ip.isEmpty()) {
        dialogs().warning(title(), QStringLiteral("컴퓨터 IP를 입력하세요."));
        return;
    }
    // An address with no name found clears the computer name field.
    edtComname->setText(hostNameOf(ip));
}

void TFrmServerInfo::btnSaveClick()
{
    // Checked in screen order; the first empty field gets the message and the focus, and nothing
    // is saved. The computer name is not required.
    const struct {
        QLineEdit* edit;
        const char16_t* message;
    } required[] = {
        {edtIp, u"서버 IP 주소를 입력하세요"},
        {edtID, u"DB 아이디를 입력하세요"},
        {edtPassword, u"DB 비밀번호를 입력하세요"},
        {edtPortNo, u"DB 포트번호를 입력하세요"},
    };
    for (const auto& r : required) {
        if (r.edit->text().trimmed().isEmpty()) {
            dialogs().warning(title(), QString::fromUtf16(r.message));
            r.edit->setFocus();
            return;
        }
    }

    QString storedPw;
    try {
        // The password is encrypted as typed, without trimming, unlike the other fields. A failure
        // shows the error and saves nothing.
        storedPw = EncryptConfigValue(edtPassword->text(), ConfigKey());
    } catch (const std::exception& e) {
        ShowError(e, title());
        return;
    }

    // On the server itself the utility registers the database alias.
    const QString ip = edtIp->text().trimmed();
    // Also true when the typed IP equals this PC's first IPv4 address, found by a blocking lookup
    // of the local host name. The utility runs from the program folder with ":varenstd" as its
    // argument.
    if (checkServer->isChecked() || ip == firstIPv4Of(QHostInfo::localHostName())) {
        ProcessLauncher::instance().startDetached(ProgramFiles::programPath(QStringLiteral("VarenUtil.exe")),
                                                  {QStringLiteral(":varenstd")}, AppPaths::programFolder());
    }

    // Fresh settings built from the edits; the stored password field holds the encrypted text,
    // never the plain one.
    VarenConf::DbmsSettings s;
    s.comName = edtComname->text().trimmed();
    s.ip = ip;
    s.id = edtID->text().trimmed();
    s.storedPw = storedPw;
    s.port = edtPortNo->text().trimmed();
    // When the write fails, the dialog stays open with the file path shown, so the operator can
    // try again or cancel. Accept follows only a successful write.
    if (!VarenConf::writeDbms(s)) {
        dialogs().error(title(), QStringLiteral("설정 파일을 저장할 수 없습니다.\r\n") + ConfigFiles::varenConfPath());
        return;
    }
    accept();
}
