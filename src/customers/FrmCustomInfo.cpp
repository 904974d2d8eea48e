/*
 * A window shows one customer record (TCustomer) in a personal form, a photo frame and two tabs,
 * one for transactions and one for the office, and writes it through TCustomerStore. OpenNew
 * starts a blank record and OpenCustomer loads a stored one. showRecord puts a record into the
 * controls and remembers the running figures as shown; gather reads the controls back over
 * loaded_, and btnokClick registers or saves the record and then reads it again. The enabled state
 * of the save button serves as the unsaved-changes flag: track turns it on when the user edits
 * something, and closeEvent asks before closing with it on. After a save, an owner set by SetOwner
 * takes the record over and the window closes.
 */
#include "customers/FrmCustomInfo.h"

#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/FormSize.h"
#include "app/Session.h"
#include "controls/DateEdit.h"
#include "controls/FocusNavigation.h"
#include "controls/GridFormat.h"
#include "customers/GroupStore.h"
#include "customers/PhoneEdit.h"
#include "db/Dm.h"
#include "office/Anniversary.h"
#include "sales/NumEdit.h"
#include "shell/MyMenu.h"
#include "shell/Rights.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// This format is used both to show and to parse the registration and last-purchase date-times. It
// must match the input mask those edits get in build.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// The property holds the window's key: the key given to OpenNew, then the customer number once one
// is known. closeEvent passes it to the hub.
const char kTag[] = "Tag";

template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLineEdit* lineEdit(const char* name, int maxLength)
{
    auto* e = named(new QLineEdit, name);
    e->setMaxLength(maxLength);
    return e;
}

QPushButton* button(const char* name, const QString& text)
{
    return named(new QPushButton(text), name);
}

// The list holds the solar and lunar marks. Index -1 shows no reckoning until showRecord selects
// the stored one.
QComboBox* markCombo(const char* name)
{
    auto* c = named(new QComboBox, name);
    c->addItems({QString::fromUtf16(kSolarMark), QString::fromUtf16(kLunarMark)});
    c->setCurrentIndex(-1);
    c->setFixedWidth(52);
    return c;
}

// An invalid date stands for NULL and shows as empty text.
QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

QString dateTimeText(const QDateTime& d) { return GridFormat::formatDateTime(d, kDateTimeFormat); }

// A stored text that is not in the list gives index -1, which clears the selection.
void selectText(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text)); }

} // namespace

TFrmCustomInfo::TFrmCustomInfo(fb::Attachment& database, QWidget* parent)
    : QWidget(parent), store_(database), db_(database)
{
    setObjectName(QStringLiteral("FrmCustomInfo"));
    setWindowTitle(QStringLiteral("고객정보"));
    // The card sequence: a 0 result means no number was made, and btnNewCardNoClick stops on any
    // value below 1.
    NewCardNo = [] {
        TDm* dm = TDm::instance();
        if (!dm) {
            dialogs().error(QStringLiteral("카드 번호 생성 오류"), QStringLiteral("카드 일련 번호를 만들 수 없습니다."));
            return qint64(0);
        }
        return dm->NewCardNo();
    };
    build();
    // track() has to run after build(), because it connects every line edit that findChildren
    // finds at that moment.
    track();
    // The grade is read once here to set which fields are enabled. btnokClick reads the session's
    // grade again when it saves.
    level_ = TSession::instance().level();
    ApplyGrade(level_);
    PageControl->setCurrentIndex(0);
    formSize_ = new TFormSize(this);
    formSize_->setSaveName(QStringLiteral("varenstd.ini"));
    formSize_->setSaveKey(QStringLiteral("FrmCustomInfo"));
    // Restores the window size that varenstd.ini keeps under the key FrmCustomInfo.
    formSize_->Restore();
}

TFrmCustomInfo::~TFrmCustomInfo() = default;

TFrmCustomInfo* TFrmCustomInfo::Create()
{
    TDm* dm = TDm::instance();
    // Throws instead of returning a window that has no database.
    if (!dm || !dm->Connected())
        throw std::runtime_error("no database connection");
    return new TFrmCustomInfo(dm->Database);
}

void TFrmCustomInfo::build()
{
    resize(860, 560);
    edtCustName = lineEdit("edtCustName", 50);
    GrComboBox = named(new QComboBox, "GrComboBox");
    // The groups are read once, when the window is built. A group made later is not offered until
    // a new window is opened.
    for (const TGroupChoice& g : LoadGroupChoices(db_))
        GrComboBox->addItem(g.name, g.id);
    PhoneDBEdit1 = named(new TPhoneDBEdit, "PhoneDBEdit1");
    edtHp = named(new TPhoneDBEdit, "edtHp");
    DBEdit15 = lineEdit("DBEdit15", 100);
    DBCheckBox2 = named(new QCheckBox(QStringLiteral("문자")), "DBCheckBox2");
    DBCheckBox1 = named(new QCheckBox(QStringLiteral("전자우편")), "DBCheckBox1");
    DBCheckBox3 = named(new QCheckBox(QStringLiteral("우편")), "DBCheckBox3");
    dmto = named(new QGroupBox(QStringLiteral("우편 수신처")), "dmto");
    dmtoHome = named(new QRadioButton(QStringLiteral("자택")), "dmtoHome");
    dmtoOffice = named(new QRadioButton(QStringLiteral("직장")), "dmtoOffice");
    dmtoGroup_ = new QButtonGroup(this);
    dmtoGroup_->addButton(dmtoHome, 0);
    dmtoGroup_->addButton(dmtoOffice, 1);
    dmtoHome->setChecked(true);
    DBEdit3 = lineEdit("DBEdit3", 10);
    DBEdit4 = lineEdit("DBEdit4", 200);
    DBEdit5 = lineEdit("DBEdit5", 200);
    btnZipFindHome = button("btnZipFindHome", QStringLiteral("검색"));
    DBBirthDay = named(new TDateEdit, "DBBirthDay");
    DBBirthdaySL = markCombo("DBBirthdaySL");
    DBEdit6 = lineEdit("DBEdit6", 10);
    DBMarryDay = named(new TDateEdit, "DBMarryDay");
    DBMarryDaySL = markCombo("DBMarryDaySL");
    DBEdit9 = lineEdit("DBEdit9", 10);
    // This year's birthday and anniversary are computed, so they are read-only. ClickFocus keeps
    // them out of the Tab order.
    for (QLineEdit* e : {DBEdit6, DBEdit9}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        e->setToolTip(QStringLiteral("올해 날짜(양력)"));
    }
    DBComboBox1 = named(new QComboBox, "DBComboBox1");
    DBComboBox1->addItems({QStringLiteral("남"), QStringLiteral("여")});
    DBComboBox1->setCurrentIndex(-1);
    DBEdit14 = lineEdit("DBEdit14", 3);
    // The age accepts only 0 to 200. An empty field is stored as NULL by gather.
    DBEdit14->setValidator(new QIntValidator(0, 200, DBEdit14));
    DBEdit14->setFocusPolicy(Qt::ClickFocus);
    edtCardNo = lineEdit("edtCardNo", 20);
    btnNewCardNo = button("btnNewCardNo", QStringLiteral("카드번호 만들기"));
    btnNewCardNo->setToolTip(QStringLiteral("카드번호 자동으로 만들기 "));
    btnBarcode = button("btnBarcode", QStringLiteral("바코드"));
    DBEdit2 = lineEdit("DBEdit2", 20);
    DBMemo1 = named(new QPlainTextEdit, "DBMemo1");
    DBMemo1->setTabChangesFocus(true);

    // Transactions tab.
    DBEdit17 = lineEdit("DBEdit17", 30);
    DBEdit18 = lineEdit("DBEdit18", 30);
    for (QLineEdit* e : {DBEdit17, DBEdit18}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    DBEdit19 = named(new TNumFloatEdit, "DBEdit19");
    // Points are shown without decimals.
    DBEdit19->setDigits(0);
    DBEdit20 = named(new TNumIntEdit, "DBEdit20");
    DBEdit21 = named(new TNumIntEdit, "DBEdit21");
    DBEdit22 = lineEdit("DBEdit22", 19);
    DBEdit23 = lineEdit("DBEdit23", 19);
    for (QLineEdit* e : {DBEdit22, DBEdit23})
        e->setInputMask(QStringLiteral("0000-00-00 00:00:00;_"));
    // Office tab.
    DBEdit7 = lineEdit("DBEdit7", 100);
    DBEdit8 = lineEdit("DBEdit8", 50);
    PhoneDBEdit2 = named(new TPhoneDBEdit, "PhoneDBEdit2");
    DBEdit10 = lineEdit("DBEdit10", 10);
    DBEdit11 = lineEdit("DBEdit11", 10);
    DBEdit12 = lineEdit("DBEdit12", 200);
    DBEdit13 = lineEdit("DBEdit13", 200);
    btnZipFindOffice = button("btnZipFindOffice", QStringLiteral("검색"));

    ImageView = named(new QLabel, "ImageView");
    // The frame is half the stored 240 x 300 picture size, and setScaledContents stretches any
    // picture to fit it.
    ImageView->setFixedSize(120, 150);
    ImageView->setFrameShape(QFrame::Box);
    ImageView->setAlignment(Qt::AlignCenter);
    ImageView->setText(QStringLiteral("사진 없음"));
    ImageView->setScaledContents(true);
    btnReadJpeg = button("btnReadJpeg", QStringLiteral("사진"));
    btnCamExcute = button("btnCamExcute", QStringLiteral("캠"));
    btnImgeDelete = button("btnImgeDelete", QStringLiteral("삭제"));

    btnSMS = button("btnSMS", QStringLiteral("문자"));
    btnSMS->setToolTip(QStringLiteral("문자발송하기"));
    btnDelete = button("btnDelete", QStringLiteral("삭제"));
    btnSales = button("btnSales", QStringLiteral("판매"));
    btnok = button("btnok", QStringLiteral("저장"));
    btnCancel = button("btnCancel", QStringLiteral("닫기"));
    for (QPushButton* b : {btnSMS, btnDelete, btnSales, btnok, btnCancel})
        b->setMinimumWidth(80);
    // The save button starts disabled; changed() enables it on the first user edit.
    btnok->setEnabled(false);

    // Layout: personal data left, photo right, the two tabs and the buttons below.
    auto* form = new QGridLayout;
    int row = 0;
    auto label = [](const QString& t) { return new QLabel(t); };
    auto pair = [](std::initializer_list<QWidget*> ws) {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : ws)
            h->addWidget(w);
        return h;
    };
    form->addWidget(label(QStringLiteral("고객성명")), row, 0);
    form->addWidget(edtCustName, row, 1);
    form->addWidget(label(QStringLiteral("그룹선택")), row, 2);
    form->addWidget(GrComboBox, row++, 3);
    form->addWidget(label(QStringLiteral("자택전화")), row, 0);
    form->addWidget(PhoneDBEdit1, row, 1);
    form->addWidget(label(QStringLiteral("이동전화")), row, 2);
    form->addWidget(edtHp, row++, 3);
    form->addWidget(label(QStringLiteral("전자우편")), row, 0);
    form->addWidget(DBEdit15, row, 1, 1, 3);
    row++;
    auto* optOut = new QGroupBox(QStringLiteral("수신 거부"));
    optOut->setObjectName(QStringLiteral("gbOptOut"));
    auto* oh = new QHBoxLayout(optOut);
    oh->addWidget(DBCheckBox2);
    oh->addWidget(DBCheckBox1);
    oh->addWidget(DBCheckBox3);
    auto* dh = new QHBoxLayout(dmto);
    dh->addWidget(dmtoHome);
    dh->addWidget(dmtoOffice);
    form->addWidget(optOut, row, 0, 1, 2);
    form->addWidget(dmto, row++, 2, 1, 2);
    form->addWidget(label(QStringLiteral("자택주소")), row, 0);
    DBEdit3->setFixedWidth(90);
    form->addLayout(pair({DBEdit3, btnZipFindHome, DBEdit4}), row++, 1, 1, 3);
    form->addWidget(DBEdit5, row++, 1, 1, 3);
    form->addWidget(label(QStringLiteral("생년월일")), row, 0);
    form->addLayout(pair({DBBirthDay, DBBirthdaySL, DBEdit6}), row, 1);
    form->addWidget(label(QStringLiteral("기념일")), row, 2);
    form->addLayout(pair({DBMarryDay, DBMarryDaySL, DBEdit9}), row++, 3);
    form->addWidget(label(QStringLiteral("성별")), row, 0);
    auto* ageLabel = label(QStringLiteral("나이"));
    form->addLayout(pair({DBComboBox1, ageLabel, DBEdit14}), row, 1);
    form->addWidget(label(QStringLiteral("차번")), row, 2);
    form->addWidget(DBEdit2, row++, 3);
    form->addWidget(label(QStringLiteral("카드")), row, 0);
    form->addLayout(pair({edtCardNo, btnNewCardNo, btnBarcode}), row++, 1, 1, 3);
    form->addWidget(label(QStringLiteral("메모")), row, 0, Qt::AlignTop);
    DBMemo1->setMaximumHeight(70);
    form->addWidget(DBMemo1, row++, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto* photo = new QVBoxLayout;
    photo->addWidget(ImageView);
    photo->addLayout(pair({btnReadJpeg, btnCamExcute, btnImgeDelete}));
    photo->addStretch();
    for (QPushButton* b : {btnReadJpeg, btnCamExcute, btnImgeDelete})
        b->setFixedWidth(44);

    PageControl = named(new QTabWidget, "PageControl");
    auto* trade = named(new QWidget, "TabTrade");
    auto* tg = new QGridLayout(trade);
    const QList<QPair<QString, QWidget*>> tradeFields{
        {QStringLiteral("매출합계"), DBEdit17}, {QStringLiteral("미수금액"), DBEdit18},
        {QStringLiteral("적립잔액"), DBEdit19}, {QStringLiteral("발급횟수"), DBEdit20},
        {QStringLiteral("구매횟수"), DBEdit21}, {QStringLiteral("등록일"), DBEdit22},
        {QStringLiteral("최종구매"), DBEdit23}};
    for (int i = 0; i < tradeFields.size(); ++i) {
        // Three label/field pairs go on each grid row. Index 4 (purchase count), for example,
        // lands on row 1 in columns 2 and 3.
        tg->addWidget(label(tradeFields[i].first), i / 3, (i % 3) * 2);
        tg->addWidget(tradeFields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    auto* office = named(new QWidget, "TabOffice");
    auto* og = new QGridLayout(office);
    og->addWidget(label(QStringLiteral("직장명")), 0, 0);
    og->addWidget(DBEdit7, 0, 1);
    og->addWidget(label(QStringLiteral("직위")), 0, 2);
    og->addWidget(DBEdit8, 0, 3);
    og->addWidget(label(QStringLiteral("직장전화")), 1, 0);
    og->addWidget(PhoneDBEdit2, 1, 1);
    og->addWidget(label(QStringLiteral("내선")), 1, 2);
    og->addWidget(DBEdit10, 1, 3);
    og->addWidget(label(QStringLiteral("직장주소")), 2, 0);
    DBEdit11->setFixedWidth(90);
    og->addLayout(pair({DBEdit11, btnZipFindOffice, DBEdit12}), 2, 1, 1, 3);
    og->addWidget(DBEdit13, 3, 1, 1, 3);
    PageControl->addTab(trade, QStringLiteral("거래정보"));
    PageControl->addTab(office, QStringLiteral("직장정보"));

    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(photo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSMS);
    buttons->addStretch();
    for (QPushButton* b : {btnDelete, btnSales, btnok, btnCancel})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(PageControl);
    main->addLayout(buttons);

    FocusNavigation::attachAll(this);
    for (QWidget* w : {static_cast<QWidget*>(DBBirthDay), static_cast<QWidget*>(DBMarryDay)})
        FocusNavigation::attach(w, FocusNavigation::Enter);

    connect(btnok, &QPushButton::clicked, this, &TFrmCustomInfo::btnokClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmCustomInfo::requestClose);
    connect(btnSales, &QPushButton::clicked, this, [this] {
        // closeEvent reads the flag while requestClose runs, and posts the sales notice when the
        // window really closes.
        isOpenSalesForm_ = true;
        requestClose();
        // Kept open after all (No to the question): the choice is not remembered.
        isOpenSalesForm_ = false;
    });
    connect(btnDelete, &QPushButton::clicked, this, &TFrmCustomInfo::btnDeleteClick);
    connect(btnNewCardNo, &QPushButton::clicked, this, &TFrmCustomInfo::btnNewCardNoClick);
    connect(btnBarcode, &QPushButton::clicked, this, &TFrmCustomInfo::btnBarcodeClick);
    connect(edtCardNo, &QLineEdit::editingFinished, this, &TFrmCustomInfo::edtCardNoExit);
    connect(btnReadJpeg, &QPushButton::clicked, this, &TFrmCustomInfo::btnReadJpegClick);
    connect(btnImgeDelete, &QPushButton::clicked, this, &TFrmCustomInfo::btnImgeDeleteClick);
    // Each of these buttons only shows the not-yet-available notice.
    for (QPushButton* b : {btnZipFindHome, btnZipFindOffice, btnCamExcute, btnSMS})
        connect(b, &QPushButton::clicked, this, &TFrmCustomInfo::notAvailable);
}

// Whatever the user changes enables the save button; loading a record changes nothing.
void TFrmCustomInfo::track()
{
    // textEdited fires only for typing, not for setText, so filling the controls in showRecord
    // leaves the save button disabled.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, &TFrmCustomInfo::changed);
    // activated, clicked and buttonClicked respond to user actions, not to the programmatic
    // setCurrentIndex and setChecked calls in showRecord.
    for (QComboBox* c : {GrComboBox, DBComboBox1})
        connect(c, &QComboBox::activated, this, &TFrmCustomInfo::changed);
    for (QCheckBox* c : {DBCheckBox1, DBCheckBox2, DBCheckBox3})
        connect(c, &QCheckBox::clicked, this, &TFrmCustomInfo::changed);
    connect(dmtoGroup_, &QButtonGroup::buttonClicked, this, &TFrmCustomInfo::changed);
    // Loading sets the memo with its signals blocked.
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, &TFrmCustomInfo::changed);
    // A typed card number makes Register and Save check for another holder; a loaded card number
    // is never checked.
    connect(edtCardNo, &QLineEdit::textEdited, this, [this] { isCardChanged_ = true; });
    connect(DBBirthdaySL, &QComboBox::activated, this, [this] { refreshThisYear(DBBirthDay, DBBirthdaySL, DBEdit6); });
    connect(DBMarryDaySL, &QComboBox::activated, this, [this] { refreshThisYear(DBMarryDay, DBMarryDaySL, DBEdit9); });
}

void TFrmCustomInfo::changed() { btnok->setEnabled(true); }

// This year's date shown for a changed reckoning; the save computes the stored one again.
void TFrmCustomInfo::refreshThisYear(TDateEdit* date, QComboBox* mark, QLineEdit* shown)
{
    // With no date there is nothing to compute. An invalid result leaves the shown text as it was,
    // but the save button is still enabled.
    if (!date->date().isValid())
        return;
    const QDate y = ThisYearsDate(date->date(), ReckoningOf(mark->currentText()), QDate::currentDate().year());
    if (y.isValid())
        shown->setText(dateText(y));
    changed();
}

void TFrmCustomInfo::OpenNew(qint64 key, const QString& name, const QString& cardNo)
{
    isNewCust_ = true;
    setProperty(kTag, key);
    TCustomer c;
    c.CustName = name;
    c.CardNo = cardNo;
    // Both dates are set to today at midnight.
    const QDateTime now = QDateTime(QDate::currentDate(), QTime(0, 0));
    c.RegDate = now;
    c.LastOrder = now;
    // A new customer gets the first group in the list when any group exists.
    if (GrComboBox->count() > 0)
        c.GroupIdNo = GrComboBox->itemData(0).toInt();
    // loaded_ is the base that gather copies over. For a new customer it is this blank record,
    // with customer number 0.
    loaded_ = c;
    showRecord(c);
    setWindowTitle(QStringLiteral("신규 등록 [") + cardNo + QLatin1Char(']'));
    btnDelete->hide();
    btnDelete->setEnabled(false);
    btnSales->hide();
    btnSales->setEnabled(false);
    // The photo buttons need a stored customer number. btnokClick enables them once the record is
    // registered.
    for (QPushButton* b : {btnReadJpeg, btnCamExcute, btnImgeDelete})
        b->setEnabled(false);
    // The save button is on from the start, so closing an unsaved new record asks first.
    btnok->setEnabled(true);
    edtCustName->setFocus();
}

bool TFrmCustomInfo::OpenCustomer(qint32 customerId)
{
    setProperty(kTag, customerId);
    std::optional<TCustomer> c;
    // Returns false when the read fails or no such customer exists. The Tag has already been set
    // at that point, but the controls are unchanged.
    if (!Guarded(QStringLiteral("고객정보 읽기 오류"), [&] { c = store_.Load(customerId); }) || !c)
        return false;
    isNewCust_ = false;
    loaded_ = *c;
    showRecord(*c);
    setWindowTitle(c->CustName);
    btnSales->hide();
    // A freshly read record counts as unchanged.
    btnok->setEnabled(false);
    showPhoto();
    return true;
}

void TFrmCustomInfo::SetOwner(TCustomerRecordOwner* owner, QObject* ownerObject)
{
    owner_ = owner;
    ownerObject_ = ownerObject;
}

void TFrmCustomInfo::ApplyGrade(qint32 level)
{
    level_ = level;
    // Only grade 1 may edit the points, the counters and the two date-times.
    const bool master = Rights::Allowed(TRight::Grade1, true, level);
    for (QLineEdit* e : {static_cast<QLineEdit*>(DBEdit19), static_cast<QLineEdit*>(DBEdit20),
                         static_cast<QLineEdit*>(DBEdit21), DBEdit22, DBEdit23})
        e->setEnabled(master);
    // A new customer keeps Delete hidden. For a stored one, both Delete and photo delete follow
    // MayDeleteRecords.
    if (!isNewCust_) {
        btnDelete->setVisible(true);
        btnDelete->setEnabled(Rights::MayDeleteRecords(level));
        btnImgeDelete->setEnabled(Rights::MayDeleteRecords(level));
    }
}

void TFrmCustomInfo::showRecord(const TCustomer& c)
{
    edtCustName->setText(c.CustName);
    // A missing group, or one no longer in the list, gives -1 and shows no group.
    const int group = c.GroupIdNo ? GrComboBox->findData(*c.GroupIdNo) : -1;
    GrComboBox->setCurrentIndex(group);
    PhoneDBEdit1->setText(c.HomeTel);
    edtHp->setText(c.Hp);
    DBEdit15->setText(c.Email);
    DBCheckBox2->setChecked(c.DmSms);
    DBCheckBox1->setChecked(c.DmEmail);
    DBCheckBox3->setChecked(c.DmPost);
    (c.DmTo == 1 ? dmtoOffice : dmtoHome)->setChecked(true);
    DBEdit3->setText(c.HomeZipCode);
    DBEdit4->setText(c.HomeJuso1);
    DBEdit5->setText(c.HomeJuso2);
    DBBirthDay->setDate(c.BirthDay);
    selectText(DBBirthdaySL, c.Bsl);
    DBEdit6->setText(dateText(c.YBirthDay));
    DBMarryDay->setDate(c.MarryDay);
    selectText(DBMarryDaySL, c.Msl);
    DBEdit9->setText(dateText(c.YMarryDay));
    selectText(DBComboBox1, c.Fm);
    DBEdit14->setText(c.Nai ? QString::number(*c.Nai) : QString());
    edtCardNo->setText(c.CardNo);
    DBEdit2->setText(c.CarNumber);
    {
        // Blocking the signals stops textChanged from enabling the save button while the memo is
        // filled.
        const QSignalBlocker quiet(DBMemo1);
        DBMemo1->setPlainText(c.Memo1);
    }
    DBEdit17->setText(GridFormat::formatMoney(c.TotAmount, {}));
    DBEdit18->setText(GridFormat::formatMoney(c.MisuPay, {}));
    DBEdit19->setMoneyValue(c.BonusPoint);
    DBEdit20->setValue(c.IssuedCnt);
    DBEdit21->setValue(c.OrdCnt);
    DBEdit22->setText(dateTimeText(c.RegDate));
    DBEdit23->setText(dateTimeText(c.LastOrder));
    DBEdit7->setText(c.OfficeName);
    DBEdit8->setText(c.OffPosition);
    PhoneDBEdit2->setText(c.OfficeTel);
    DBEdit10->setText(c.OfficeEx);
    DBEdit11->setText(c.OfficeZipCode);
    DBEdit12->setText(c.OfficeJuso1);
    DBEdit13->setText(c.OfficeJuso2);
    // The compare values are taken from the controls after they are filled, not from the record.
    // gather then compares each control with what that same control showed, so display rounding
    // does not count as a change.
    shownBonus_ = DBEdit19->MoneyValue();
    shownIssued_ = DBEdit20->Value();
    shownOrd_ = DBEdit21->Value();
    shownRegDate_ = DBEdit22->text();
    shownLastOrder_ = DBEdit23->text();
}

std::optional<TCustomer> TFrmCustomInfo::gather()
{
    static const QString badDate = QStringLiteral("날짜가 올바르지 않습니다.\r\n확인 후 다시 입력하세요.");
    // A date that cannot be parsed stops the save before anything is read.
    for (TDateEdit* d : {DBBirthDay, DBMarryDay}) {
        if (d->isBad()) {
            dialogs().error(CustomerTexts::SaveTitle(), badDate);
            d->setFocus();
            return std::nullopt;
        }
    }
    // Copying loaded_ carries over what the window does not edit, such as the customer number, the
    // totals and this year's dates.
    TCustomer c = loaded_;
    c.CustName = edtCustName->text();
    // With no group selected, the group from loaded_ stays.
    if (GrComboBox->currentIndex() >= 0)
        c.GroupIdNo = GrComboBox->currentData().toInt();
    c.HomeTel = PhoneDBEdit1->text();
    c.Hp = edtHp->text();
    c.Email = DBEdit15->text();
    c.DmSms = DBCheckBox2->isChecked();
    c.DmEmail = DBCheckBox1->isChecked();
    c.DmPost = DBCheckBox3->isChecked();
    // checkedId() gives -1 when no button is checked, and that is stored as 0, the home address.
    c.DmTo = dmtoGroup_->checkedId() == 1 ? 1 : 0;
    c.HomeZipCode = DBEdit3->text();
    c.HomeJuso1 = DBEdit4->text();
    c.HomeJuso2 = DBEdit5->text();
    c.BirthDay = DBBirthDay->date();
    c.Bsl = DBBirthdaySL->currentText();
    c.MarryDay = DBMarryDay->date();
    c.Msl = DBMarryDaySL->currentText();
    c.Fm = DBComboBox1->currentText();
    bool ageOk = false;
    // Empty or non-numeric text gives a NULL age.
    const int age = DBEdit14->text().toInt(&ageOk);
    c.Nai = ageOk ? std::optional<qint32>(age) : std::nullopt;
    c.CardNo = edtCardNo->text().trimmed();
    c.CarNumber = DBEdit2->text();
    c.Memo1 = DBMemo1->toPlainText();
    c.OfficeName = DBEdit7->text();
    c.OffPosition = DBEdit8->text();
    c.OfficeTel = PhoneDBEdit2->text();
    c.OfficeEx = DBEdit10->text();
    c.OfficeZipCode = DBEdit11->text();
    c.OfficeJuso1 = DBEdit12->text();
    c.OfficeJuso2 = DBEdit13->text();
    // Only what the operator changed counts; the rest stays as read.
    if (DBEdit19->MoneyValue() != shownBonus_)
        c.BonusPoint = DBEdit19->MoneyValue();
    if (DBEdit20->Value() != shownIssued_)
        c.IssuedCnt = qint32(DBEdit20->Value());
    if (DBEdit21->Value() != shownOrd_)
        c.OrdCnt = qint32(DBEdit21->Value());
    const QList<QPair<QLineEdit*, QPair<QString, QDateTime*>>> stamps{
        {DBEdit22, {shownRegDate_, &c.RegDate}}, {DBEdit23, {shownLastOrder_, &c.LastOrder}}};
    // A date-time is parsed only when its text differs from what was shown. An unparsable change
    // stops the save with focus on that edit.
    for (const auto& [edit, was] : stamps) {
        if (edit->text() == was.first)
            continue;
        const QDateTime typed = QDateTime::fromString(edit->text(), kDateTimeFormat);
        if (!typed.isValid()) {
            dialogs().error(CustomerTexts::SaveTitle(), badDate);
            edit->setFocus();
            return std::nullopt;
        }
        *was.second = typed;
    }
    return c;
}

void TFrmCustomInfo::btnokClick()
{
    // A blank name is refused here, before any date is checked.
    if (edtCustName->text().trimmed().isEmpty()) {
        dialogs().error(CustomerTexts::SaveTitle(), CustomerTexts::EmptyName());
        edtCustName->setFocus();
        return;
    }
    const std::optional<TCustomer> edited = gather();
    if (!edited)
        return;
    // The grade is read again at save time, and the store uses it to allow or refuse changes to
    // the figures.
    const qint32 level = TSession::instance().level();
    qint32 id = loaded_.CustomerIdNo;
    try {
        if (isNewCust_)
            id = store_.Register(*edited, isCardChanged_, level);
        else
            store_.Save(loaded_, *edited, isCardChanged_, level);
    } catch (const TDuplicateCard& e) {
        ShowError(e);
        edtCardNo->setFocus();
        return;
    } catch (const std::exception& e) {
        ShowError(e, CustomerTexts::SaveTitle());
        return;
    }
    // Disabling the save button first means requestClose below closes without the unsaved-data
    // question.
    btnok->setEnabled(false);
    isCardChanged_ = false;
    const bool wasNew = isNewCust_;
    isNewCust_ = false;
    // The old caption decides whether the hub hears of a new name. A new record's caption is never
    // the plain name, so the hub is always told after a registration.
    const QString caption = windowTitle();
    // Owned: the owner shows the customer; this window is done.
    if (owner_ && ownerObject_) {
        owner_->ReReadCustomer();
        if (caption != edited->CustName)
            if (TMyMenu* hub = TMyMenu::current())
                hub->CustFormCaptionChanged(id, edited->CustName);
        requestClose();
        return;
    }
    // Read back what was stored: this year's dates, and figures a sale changed meanwhile.
    std::optional<TCustomer> stored;
    // If the read-back fails, the window shows the edited record under the new number.
    Guarded(QStringLiteral("고객정보 읽기 오류"), [&] { stored = store_.Load(id); });
    loaded_ = stored ? *stored : *edited;
    loaded_.CustomerIdNo = id;
    showRecord(loaded_);
    setWindowTitle(edited->CustName);
    // A newly registered customer now has a number: the Tag takes it, and Sales, Delete and the
    // photo buttons become available.
    if (wasNew) {
        setProperty(kTag, id);
        btnSales->show();
        btnSales->setEnabled(true);
        btnDelete->show();
        btnDelete->setEnabled(Rights::MayDeleteRecords(level_));
        btnReadJpeg->setEnabled(true);
        btnCamExcute->setEnabled(true);
        btnImgeDelete->setEnabled(Rights::MayDeleteRecords(level_));
    }
}

void TFrmCustomInfo::btnDeleteClick()
{
    if (!dialogs().question(QStringLiteral("확인"), QStringLiteral("고객을 정말로 삭제하시겠습니까?")))
        return;
    const qint32 id = loaded_.CustomerIdNo;
    // A refused or failed delete shows its error, and the window stays open.
    if (!Guarded(CustomerTexts::DeleteTitle(), [&] { store_.Delete(id); }))
        return;
    // Disabled so that the close does not ask about unsaved data.
    btnok->setEnabled(false);
    requestClose();
}

void TFrmCustomInfo::btnNewCardNoClick()
{
    // Asks only when a card number is already there.
    if (!edtCardNo->text().trimmed().isEmpty()
        && !dialogs().question(CustomerTexts::CardNoTitle(), QStringLiteral("이미 카드번호가 존재합니다.\r\n새로 만들겠습니까?")))
        return;
    const qint64 n = NewCardNo ? NewCardNo() : 0;
    // 0: the sequence failed and said so; a number made from it would be a wrong card.
    if (n < 1)
        return;
    // For example, n = 42 with a length of 8 gives "9" followed by 42 padded to 7 digits:
    // "90000042".
    edtCardNo->setText(GeneratedCardNo(n, CardNoLength()));
    // A generated number is checked for duplicates on save, just like a typed one.
    isCardChanged_ = true;
    changed();
}

void TFrmCustomInfo::btnBarcodeClick()
{
    if (edtCardNo->text().trimmed().isEmpty()) {
        dialogs().error(QStringLiteral("알림"), QStringLiteral("카드번호가 없습니다."));
        return;
    }
    notAvailable();
}

void TFrmCustomInfo::edtCardNoExit()
{
    // For example, "123" with a length of 8 becomes "00000123". setText does not emit textEdited,
    // so padding alone does not enable the save button.
    const QString padded = PaddedCardNo(edtCardNo->text(), CardNoLength());
    if (padded != edtCardNo->text())
        edtCardNo->setText(padded);
}

void TFrmCustomInfo::showPhoto()
{
    std::optional<QByteArray> jpeg;
    // A failed read shows its error and leaves the frame unchanged.
    if (!Guarded(QStringLiteral("사진 읽기 오류"), [&] { jpeg = store_.LoadPhoto(loaded_.CustomerIdNo); }))
        return;
    showPicture(jpeg.value_or(QByteArray()));
}

void TFrmCustomInfo::showPicture(const QByteArray& jpeg)
{
    QPixmap picture;
    // No bytes, or bytes that do not decode as JPEG, show the no-photo text.
    if (jpeg.isEmpty() || !picture.loadFromData(jpeg, "JPEG")) {
        ImageView->setPixmap(QPixmap());
        ImageView->setText(QStringLiteral("사진 없음"));
        return;
    }
    ImageView->setPixmap(picture);
}

// The frame always shows what is stored: a picture that could not be stored does not stay on it.
void TFrmCustomInfo::btnReadJpegClick()
{
    const QString file = dialogs().openFileName(
        QStringLiteral("사진 선택"), QString(),
        QStringLiteral("JPEG Image File (*.jpeg)|*.jpeg;*.jpg|Portable Network Graphics (*.png)|*.png"));
    if (file.isEmpty())
        return;
    const QString title = QStringLiteral("알림");
    const QString prefix = QStringLiteral("사진 저장 에러 ");
    QImageReader reader(file);
    // The format is taken from the file's content, so the file's extension does not decide how it
    // is read.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        dialogs().warning(title, prefix + reader.errorString());
        return;
    }
    // The picture is converted to the stored form, 240 x 300 JPEG, before it is stored.
    const QByteArray jpeg = CustomerPhotoJpeg(picture);
    if (jpeg.isEmpty()) {
        dialogs().warning(title, prefix + QStringLiteral("JPEG로 바꿀 수 없습니다."));
        return;
    }
    try {
        store_.StorePhoto(loaded_.CustomerIdNo, jpeg);
    } catch (const std::exception& e) {
        dialogs().warning(title, prefix + ErrorText(e));
        return;
    }
    showPicture(jpeg);
}

void TFrmCustomInfo::btnImgeDeleteClick()
{
    // The right is checked again here, not only through the button's enabled state.
    if (!Rights::MayDeleteRecords(level_))
        return;
    if (!Guarded(QStringLiteral("사진삭제 오류"), [&] { store_.DeletePhoto(loaded_.CustomerIdNo); }))
        return;
    showPicture({});
}

void TFrmCustomInfo::notAvailable()
{
    dialogs().information(QStringLiteral("알림"), QStringLiteral("준비 중인 기능입니다."));
}

void TFrmCustomInfo::requestClose()
{
    // In the work area the frame around the window is what closes.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TFrmCustomInfo::closeEvent(QCloseEvent* event)
{
    // An enabled save button means there are unsaved changes; answering No keeps the window open.
    if (btnok->isEnabled()
        && !dialogs().question(QStringLiteral("종료 확인"),
                               QStringLiteral("저장하지 않은 고객정보가 있습니다.\r\n그냥 종료 할까요?"))) {
        event->ignore();
        return;
    }
    // Disabled so that a second close request does not ask again.
    btnok->setEnabled(false);
    // Only a close started by the Sales button posts the notice, with the window's key from the
    // Tag.
    if (isOpenSalesForm_)
        if (TMyMenu* hub = TMyMenu::current())
            hub->PostNotify(3, property(kTag).toLongLong());
    QWidget::closeEvent(event);
}
