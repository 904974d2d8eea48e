#pragma once
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TNumIntEdit;

// The device settings: caller-ID box and card device with their ports, the card-number part of the
// card text, the notice line of terminal cards and the receipt printer, all in varenstd.conf. The
// services read them at the next start. The file is read once, when the window is made, so that a
// refused Apply leaves every choice the user made on screen.
class TFrmReaderCidSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmReaderCidSet(QWidget* parent = nullptr);

    // Shows the window modally and frees it; the hub's Reader calls it.
    static void Execute(QWidget* parent);

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* Cid = nullptr;
    QComboBox* CidComPort = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QComboBox* ReaderModel = nullptr;
    QComboBox* ReaderComPort = nullptr;
    TNumIntEdit* ReaderLeft = nullptr;
    TNumIntEdit* ReaderLength = nullptr;
    QLineEdit* edtMessage = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QListWidget* CheckListBox = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

public Q_SLOTS:
    // Writes every setting and closes; a port clash, a value out of range or a file that cannot be
    // written is shown and the window stays open.
    void btnOkClick();
    // The user chose a card model.
    void ReaderModelChange();

private:
    void loadSettings();
    void enableCardEdits(bool cardNumber, bool notice);
    void CheckListBoxClickCheck(QListWidgetItem* item);
    void edtMessageChange(const QString& text);
    // A model or port as chosen or typed; blank is "NONE".
    static QString chosen(const QComboBox* box);
    static void showStored(QComboBox* box, const QString& value);

    bool checking_ = false;
};
