#pragma once
#include <QLineEdit>
#include <functional>

// The phone number entry: keeps its text in the stored shape (customers/PhoneFormat.h) on every change,
// whether typed, deleted, pasted or loaded from a row, and refuses typed punctuation and Latin letters
// (the dash included: the control sets the dashes). Bound to a text column like any line edit, e.g.
// through QDataWidgetMapper (its user property is the text).
class TPhoneDBEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString PData READ PData)
public:
    explicit TPhoneDBEdit(QWidget* parent = nullptr);

    // The text with every "-" removed.
    QString PData() const;

    // The owner's key-press handler: sees every typed character first and may change it or clear it
    // (a null QChar) to drop it.
    std::function<void(QChar& key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reformat();
    bool reformatting_ = false;
};
