/*
 * Builds the device settings dialog, fills it once from the configuration in loadSettings and
 * writes it back on Apply. Choosing a card model opens either the card-number part or the notice
 * line. The printer list acts as a single choice, with checking_ keeping its own unchecking from
 * recursing. The notice is cut to what fits while it is typed. btnOkClick checks the notice, both
 * number edits and the port clash before anything is written, and closes only when every write
 * succeeded.
 */
#include "devices/FrmReaderCidSet.h"

#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "devices/DeviceSettings.h"
#include "devices/SerialPorts.h"
#include "sales/MiniPrinter.h"
#include "sales/NumEdit.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kErrorTitle = QStringLiteral("오류 알림");

// An editable combo shows the hint in its line edit and never adds typed text as an item, so its
// items stay the offered ports. A fixed combo shows the hint only while nothing is chosen.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, bool editable, const QString& hint)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setEditable(editable);
    if (editable) {
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setPlaceholderText(hint);
    } else {
        box->setPlaceholderText(hint);
    }
    return box;
}

TNumIntEdit* numberEdit(QWidget* parent, const char* name, int min, int max, const QString& message)
{
    auto* e = new TNumIntEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setCheckOnLeave(true);
    e->setMax(max);
    e->setMin(min);
    e->setErrorMessage(message);
    // Sized for five digits plus 16 pixels, whatever the range.
    e->setFixedWidth(QFontMetrics(e->font()).horizontalAdvance(QStringLiteral("00000")) + 16);
    return e;
}

// The ports of this machine as the lists offer them.
QStringList systemPorts()
{
    // Device paths are sorted before PortList drops pseudo-terminals and appends the by-id links
    // after them.
    QStringList found;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        found << info.systemLocation();
    found.sort();
    return SerialPorts::PortList(found, SerialPorts::LinksIn());
}

} // namespace

TFrmReaderCidSet::TFrmReaderCidSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmReaderCidSet"));
    setWindowTitle(QStringLiteral("발신자 정보 표시기(CID) , 카드 장비 및 영수증 프린터 설정"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    using namespace DeviceSettings;
    // Both port combos share this one list, read once per dialog.
    const QStringList ports = systemPorts();
    const QFontMetrics metrics(font());
    // A link of /dev/serial/by-id runs to some fifty characters.
    const int portWidth = metrics.horizontalAdvance(QString(48, u'x'));

    GroupBox1 = new QGroupBox(QStringLiteral("발신자 정보표시기(CID) 설정"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Cid = combo(GroupBox1, "Cid", CidModels(), false, QStringLiteral("기종 선택"));
    CidComPort = combo(GroupBox1, "CidComPort", ports, true, QStringLiteral("포트 선택"));
    CidComPort->setMinimumWidth(portWidth);
    auto* cidGrid = new QGridLayout(GroupBox1);
    cidGrid->addWidget(new QLabel(QStringLiteral("기종"), GroupBox1), 0, 0);
    cidGrid->addWidget(Cid, 0, 1, Qt::AlignLeft);
    cidGrid->addWidget(new QLabel(QStringLiteral("포트"), GroupBox1), 1, 0);
    cidGrid->addWidget(CidComPort, 1, 1);
    cidGrid->setColumnStretch(1, 1);

    GroupBox2 = new QGroupBox(QStringLiteral("카드 장비 설정"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    ReaderModel = combo(GroupBox2, "ReaderModel", ReaderModels(), false, QStringLiteral("기종 선택"));
    ReaderComPort = combo(GroupBox2, "ReaderComPort", ports, true, QStringLiteral("포트 선택"));
    ReaderComPort->setMinimumWidth(portWidth);
    ReaderLeft = numberEdit(GroupBox2, "ReaderLeft", kLeftMin, kLeftMax,
                            QStringLiteral("시작 자리는 1에서 20 사이로 입력하세요."));
    ReaderLength = numberEdit(GroupBox2, "ReaderLength", kLengthMin, kLengthMax,
                              QStringLiteral("카드번호 자리수는 4에서 20 사이로 입력하세요."));
    edtMessage = new QLineEdit(GroupBox2);
    edtMessage->setObjectName(QStringLiteral("edtMessage"));
    // This caps characters only; the byte limit is checked in edtMessageChange and again on Apply.
    edtMessage->setMaxLength(kNoticeChars);
    edtMessage->setPlaceholderText(QStringLiteral("TP3800, KB205S 3째줄 내용 입력하세요."));
    auto* partLine = new QHBoxLayout;
    partLine->addWidget(new QLabel(QStringLiteral("유효자리"), GroupBox2));
    partLine->addWidget(ReaderLeft);
    partLine->addWidget(new QLabel(QStringLiteral("부터"), GroupBox2));
    partLine->addWidget(ReaderLength);
    partLine->addWidget(new QLabel(QStringLiteral("자리"), GroupBox2));
    partLine->addStretch(1);
    auto* readerGrid = new QGridLayout(GroupBox2);
    readerGrid->addWidget(new QLabel(QStringLiteral("기종"), GroupBox2), 0, 0);
    readerGrid->addWidget(ReaderModel, 0, 1, Qt::AlignLeft);
    readerGrid->addWidget(new QLabel(QStringLiteral("포트"), GroupBox2), 1, 0);
    readerGrid->addWidget(ReaderComPort, 1, 1);
    readerGrid->addWidget(new QLabel(QStringLiteral("카드번호"), GroupBox2), 2, 0);
    readerGrid->addLayout(partLine, 2, 1);
    readerGrid->addWidget(new QLabel(QStringLiteral("안내문"), GroupBox2), 3, 0);
    readerGrid->addWidget(edtMessage, 3, 1);
    readerGrid->setColumnStretch(1, 1);

    GroupBox3 = new QGroupBox(QStringLiteral("영수증 프린터 선택"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    CheckListBox = new QListWidget(GroupBox3);
    CheckListBox->setObjectName(QStringLiteral("CheckListBox"));
    CheckListBox->setMinimumHeight(metrics.height() * 6);
    auto* printerBox = new QVBoxLayout(GroupBox3);
    printerBox->addWidget(CheckListBox);

    auto* restart = new QLabel(QStringLiteral("프로그램을 다시 실행해야  변경 내용이 적용됩니다."), this);
    restart->setObjectName(QStringLiteral("lblRestart"));
    btnOk = new QPushButton(QStringLiteral("적용"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(restart);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* main = new QVBoxLayout(this);
    main->addWidget(GroupBox1);
    main->addWidget(GroupBox2);
    main->addWidget(GroupBox3);
    main->addLayout(buttons);

    // The stored values are shown before any handler is connected, so filling the window runs none
    // of them.
    loadSettings();

    // activated fires only on a user's choice, not on setCurrentIndex, so showing the stored model
    // does not overwrite the stored start and length.
    connect(ReaderModel, &QComboBox::activated, this, [this] { ReaderModelChange(); });
    connect(CheckListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { CheckListBoxClickCheck(item); });
    // textEdited does not fire for setText, so the cut in edtMessageChange does not call itself
    // again.
    connect(edtMessage, &QLineEdit::textEdited, this, [this](const QString& text) { edtMessageChange(text); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmReaderCidSet::Execute(QWidget* parent)
{
    // The dialog lives on the stack and is destroyed when exec returns, accepted or rejected.
    TFrmReaderCidSet w(parent);
    w.exec();
}

void TFrmReaderCidSet::showStored(QComboBox* box, const QString& value)
{
    // An exact, case-sensitive match selects the item. An editable combo shows an unknown port as
    // typed text with no item selected. A fixed combo gets an unknown model appended as its last
    // item, so Apply writes it back unchanged.
    const int index = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        box->setCurrentIndex(index);
    } else if (box->isEditable()) {
        box->setCurrentIndex(-1);
        box->setEditText(value);
    } else {
        // A model this version does not offer (a file written by hand) is shown as it is.
        box->addItem(value);
        box->setCurrentIndex(box->count() - 1);
    }
}

QString TFrmReaderCidSet::chosen(const QComboBox* box)
{
    const QString text = box->currentText().trimmed();
    // Blank or whitespace-only text becomes NONE, so an empty port box is written as no port and
    // never clashes in SamePort.
    return text.isEmpty() ? QString::fromLatin1(VarenConf::kNone) : text;
}

void TFrmReaderCidSet::loadSettings()
{
    // Set while the list is filled, so the check states set here do not reach
    // CheckListBoxClickCheck.
    checking_ = true;
    const TReceiptPrinterChoice printer = TMiniPrnter::ChosenPrinter();
    for (const QString& name : TMiniPrnter::Printers()) {
        auto* item = new QListWidgetItem(name, CheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The printer that receipts go to now; only one item, even when two printers share a name.
    if (printer.kind == TReceiptPrinterChoice::Kind::Printer) {
        const auto found = CheckListBox->findItems(printer.name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty())
            found.front()->setCheckState(Qt::Checked);
    }
    checking_ = false;

    const VarenConf::CidSettings cid = VarenConf::readCid();
    const VarenConf::ReaderSettings reader = VarenConf::readReader();
    showStored(Cid, cid.model);
    showStored(CidComPort, cid.comPort);
    showStored(ReaderModel, reader.model);
    showStored(ReaderComPort, reader.comPort);
    // Out of range only in a file written by hand: shown at the nearer limit, without a message.
    ReaderLeft->setValue(std::clamp(reader.left, DeviceSettings::kLeftMin, DeviceSettings::kLeftMax));
    ReaderLength->setValue(std::clamp(reader.length, DeviceSettings::kLengthMin, DeviceSettings::kLengthMax));
    edtMessage->setText(reader.message);
    // A notice model opens only the notice line. Any other model, NONE included, opens only the
    // start and length.
    const bool notice = DeviceSettings::NoticeUsed(reader.model);
    enableCardEdits(!notice, notice);

    // Wide enough for the longest port name offered or stored (the links run long), within reason;
    // a longer one shows its start.
    for (QComboBox* box : {CidComPort, ReaderComPort}) {
        const QFontMetrics metrics(box->font());
        int widest = metrics.horizontalAdvance(box->currentText());
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
        // The minimum width is the widest text plus 48, no less than the width already set and no
        // more than 90 average characters; with widest 500, already 400 and limit 630 it becomes
        // 548.
        box->setMinimumWidth(std::clamp(widest + 48, box->minimumWidth(), metrics.averageCharWidth() * 90));
        box->lineEdit()->setCursorPosition(0);
    }
}

void TFrmReaderCidSet::enableCardEdits(bool cardNumber, bool notice)
{
    ReaderLeft->setEnabled(cardNumber);
    ReaderLength->setEnabled(cardNumber);
    edtMessage->setEnabled(notice);
}

void TFrmReaderCidSet::ReaderModelChange()
{
    const QString model = chosen(ReaderModel);
    // Card-number models keep the start and length shown and open those edits. Every other model,
    // NONE included, gets the preset part (start 1, length 5 or 7) and the notice line.
    if (DeviceSettings::CardNumberChosen(model)) {
        enableCardEdits(true, false);
        return;
    }
    const DeviceSettings::CardNumberPart part = DeviceSettings::PartForChosenModel(model);
    ReaderLeft->setValue(part.left);
    ReaderLength->setValue(part.length);
    enableCardEdits(false, true);
}

void TFrmReaderCidSet::CheckListBoxClickCheck(QListWidgetItem* item)
{
    // Unchecking does nothing, so the list may end with no printer checked. Checking one unchecks
    // all the others under checking_, because each setCheckState here raises itemChanged again.
    if (checking_ || item->checkState() != Qt::Checked)
        return;
    checking_ = true;
    for (int i = 0; i < CheckListBox->count(); ++i) {
        if (CheckListBox->item(i) != item)
            CheckListBox->item(i)->setCheckState(Qt::Unchecked);
    }
    checking_ = false;
}

void TFrmReaderCidSet::edtMessageChange(const QString& text)
{
    if (DeviceSettings::NoticeFits(text))
        return;
    // The cursor stays where it was, or moves to the new end if the cut text is shorter: cursor 30
    // in a text cut to 27 goes to 27.
    const int cursor = edtMessage->cursorPosition();
    const QString fit = DeviceSettings::FitNotice(text);
    edtMessage->setText(fit);
    edtMessage->setCursorPosition(std::min(cursor, static_cast<int>(fit.size())));
    dialogs().warning(kErrorTitle, DeviceSettings::NoticeTooLongText());
}

void TFrmReaderCidSet::btnOkClick()
{
    Guarded(kErrorTitle, [this] {
        // A stored notice shown through setText never passed edtMessageChange, so it is checked
        // here as well.
        if (!DeviceSettings::NoticeFits(edtMessage->text())) {
            dialogs().warning(kErrorTitle, DeviceSettings::NoticeTooLongText());
            edtMessage->setFocus();
            return;
        }
        // Start is checked before length; the first one out of range takes the focus and nothing
        // is written.
        for (TNumIntEdit* e : {ReaderLeft, ReaderLength}) {
            if (!e->CheckRange()) {
                e->setFocus();
                return;
            }
        }
        VarenConf::CidSettings cid;
        cid.model = chosen(Cid);
        cid.comPort = chosen(CidComPort);
        VarenConf::ReaderSettings reader;
        reader.model = chosen(ReaderModel);
        reader.comPort = chosen(ReaderComPort);
        reader.left = static_cast<int>(ReaderLeft->Value());
        reader.length = static_cast<int>(ReaderLength->Value());
        reader.message = edtMessage->text();
        // Compared on the values as they would be written, so a blank port, written as NONE, never
        // clashes.
        if (SerialPorts::SamePort(reader.comPort, cid.comPort)) {
            dialogs().error(kErrorTitle,
                            QStringLiteral("설정한 CID와 리더기의 시리얼 포트가 충돌합니다.\r\n\r\n다시 설정하세요."));
            return;
        }
        // Stays -1 when no printer is checked, and then the stored printer is left as it was.
        int printer = -1;
        for (int i = 0; i < CheckListBox->count(); ++i) {
            if (CheckListBox->item(i)->checkState() == Qt::Checked)
                printer = i;
        }
        // Each write is tried even after one has failed. The write sits to the left of &&, so a
        // false ok does not skip it.
        bool ok = VarenConf::writeCid(cid);
        ok = VarenConf::writeReader(reader) && ok;
        if (printer >= 0) {
            ok = VarenConf::setPrinterIndex(printer) && ok;
            ok = VarenConf::setPrinterName(CheckListBox->item(printer)->text()) && ok;
        }
        if (!ok) {
            dialogs().error(kErrorTitle, QStringLiteral("설정 파일에 저장하지 못했습니다.\r\n\r\n%1")
                                             .arg(ConfigFiles::varenConfPath()));
            return;
        }
        // Reached only when every write reported success.
        accept();
    });
}
