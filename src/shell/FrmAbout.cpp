/*
 * Builds the modal program-information window with two tabs. The first tab holds the logo, the
 * title, the edition and version, and the dealer's contact from SalerInfo plus the blog address
 * from the deployment settings. The second tab holds the release notes. Execute creates the dialog
 * on the stack, centres it and runs it. The event filter lets a left click on the logo close the
 * window.
 */
#include "shell/FrmAbout.h"

#include "app/DeployConfig.h"
#include "app/FormSize.h"
#include "app/ProgramIcon.h"
#include "app/SharedRecords.h"
#include "app/VersionInfo.h"
#include "controls/LinkLabel.h"
#include "shell/ReleaseNotes.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("프로그램 정보"));
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Tab 1: the program and who supports it.
    auto* info = new QWidget(PageControl1);
    info->setObjectName(QStringLiteral("TabInfo"));
    imgLogo = new QLabel(info);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    // The icon is drawn at 64 × 64 and carries a pointing cursor to show that it can be clicked.
    imgLogo->setPixmap(ProgramIcon().pixmap(64, 64));
    imgLogo->setCursor(Qt::PointingHandCursor);
    // The dialog watches the logo's events itself; see eventFilter.
    imgLogo->installEventFilter(this);

    lblTitle = new QLabel(QStringLiteral("Varen고객관리(Varen CRM)"), info);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    big.setBold(true);
    // The title uses the label's own font, made bold and 1.4 times its size.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    lblTitle->setFont(big);
    lblEdition = new QLabel(QStringLiteral("일반형"), info);
    lblEdition->setObjectName(QStringLiteral("lblEdition"));
    lblVersion = new QLabel(GetVersionText(), info);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    const TSalerInfo& saler = SalerInfo();
    lblSaler = new QLabel(saler.FSangho, info);
    lblSaler->setObjectName(QStringLiteral("lblSaler"));
    lnkHomepage = new TLinkLabel(QStringLiteral("(%1)").arg(saler.FHomepage), QUrl::fromUserInput(saler.FHomepage), info);
    lnkHomepage->setObjectName(QStringLiteral("lnkHomepage"));
    // With no homepage the link is hidden, and only the dealer's name shows.
    lnkHomepage->setVisible(!saler.FHomepage.isEmpty());
    lblTel = new QLabel(saler.FTel, info);
    lblTel->setObjectName(QStringLiteral("lblTel"));
    // An address that is not there reads as a dash rather than as an empty link.
    const auto orDash = [](const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    lnkEmail = new TLinkLabel(orDash(saler.FEmail), QUrl(QStringLiteral("Mailto:") + saler.FEmail), info);
    lnkEmail->setObjectName(QStringLiteral("lnkEmail"));
    // The maker's own page stands for its blog; the deployment settings carry the address.
    const QString blog = DeployConfig::current().makerHomepage;
    // The blog address is passed through QUrl::fromUserInput, as the homepage is, so an address
    // without a scheme still makes a link.
    lnkBlog = new TLinkLabel(orDash(blog), QUrl::fromUserInput(blog), info);
    lnkBlog->setObjectName(QStringLiteral("lnkBlog"));

    auto* contact = new QGridLayout;
    contact->addWidget(new QLabel(QStringLiteral("공급자  :"), info), 0, 0);
    auto* salerLine = new QHBoxLayout;
    salerLine->addWidget(lblSaler);
    salerLine->addWidget(lnkHomepage);
    salerLine->addStretch();
    contact->addLayout(salerLine, 0, 1);
    contact->addWidget(new QLabel(QStringLiteral("연락처  :"), info), 1, 0);
    contact->addWidget(lblTel, 1, 1);
    contact->addWidget(new QLabel(QStringLiteral("이메일 :"), info), 2, 0);
    contact->addWidget(lnkEmail, 2, 1);
    contact->addWidget(new QLabel(QStringLiteral("공식블러그  :"), info), 3, 0);
    contact->addWidget(lnkBlog, 3, 1);

    auto* infoLayout = new QVBoxLayout(info);
    auto* head = new QHBoxLayout;
    head->addWidget(imgLogo, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->addWidget(lblTitle);
    names->addWidget(lblEdition);
    names->addWidget(lblVersion);
    head->addLayout(names, 1);
    infoLayout->addLayout(head);
    infoLayout->addSpacing(12);
    infoLayout->addLayout(contact);
    infoLayout->addStretch();
    PageControl1->addTab(info, QStringLiteral("프로그램 정보"));

    // Tab 2: the release notes.
    Memo1 = new QPlainTextEdit(PageControl1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    const std::optional<QString> notes = ReadReleaseNotes();
    // When ReadReleaseNotes gives nothing, the tab shows a fixed message saying the changes cannot
    // be shown.
    Memo1->setPlainText(notes ? *notes : QStringLiteral("변경 정보를 표시할 수 없습니다."));
    PageControl1->addTab(Memo1, QStringLiteral("변경 사항"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    // This is the starting size; the layouts place the widgets within it.
    resize(460, 320);
}

void TFrmAbout::Execute(QWidget* parent)
{
    TFrmAbout dlg(parent);
    // The dialog is centred before exec and destroyed when Execute returns.
    CenterOnScreen(&dlg, parent);
    dlg.exec();
}

bool TFrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Only the release of the left button on the logo counts. A press, or any other button, is
    // passed on.
    if (watched == imgLogo && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // accept closes the modal dialog, and exec in Execute returns.
        accept();
        return true;
    }
    // Every other object and event goes to the default handling.
    return QDialog::eventFilter(watched, event);
}
