#pragma once
#include "app/Money.h"

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <optional>

// Single-line number entries that windows place like ordinary text boxes. Every typed character is
// checked so that the text stays a number inside [Min, Max]; the text shows thousands separators while
// the control is left and none while it is edited; Up and Down move to the previous and next control.
class TNumEditBase : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString ErrorMessage READ ErrorMessage WRITE setErrorMessage)
    Q_PROPERTY(int Digits READ Digits WRITE setDigits)
public:
    // The value of ErrorMessage that means "show no message".
    static const QString kNoText;

    QString ErrorMessage() const { return Fertext; }
    void setErrorMessage(const QString& text) { Fertext = text; }

    int Digits() const { return FDigits; }
    // At most 18; rewrites Value with the new number of places.
    void setDigits(int digits);

    // The owner's key-press handler: sees every typed character (control characters included) before
    // the control checks it, and may change it or clear it (a null QChar) to drop it.
    std::function<void(QChar& key)> OnKeyPress;

    // The range is checked when the control is left (and through CheckRange) instead of on every key,
    // so that a range such as 4 to 20 can be typed at all: "1" on the way to 12 lies below it.
    bool CheckOnLeave() const { return FCheckOnLeave; }
    void setCheckOnLeave(bool on) { FCheckOnLeave = on; }
    // True when the text is a number inside [Min, Max]; otherwise shows ErrorMessage, puts the nearer
    // limit in and returns false.
    bool CheckRange();

protected:
    explicit TNumEditBase(QWidget* parent);

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // Decimal places that typing may reach.
    virtual int typedDigits() const = 0;
    virtual bool minIsNegative() const = 0;
    // -1 below Min, 1 above Max, 0 inside: for a text as typed.
    virtual int rangeOf(const QString& text) const = 0;
    // Min (max false) or Max formatted with thousands separators.
    virtual QString limitText(bool max) const = 0;
    // Value formatted with or without thousands separators.
    virtual QString valueText(bool grouped) const = 0;
    // Value written back (rewrites the text after Digits, Min or Max changed).
    virtual void rewriteValue() = 0;

    void showError(const QString& text) const;
    // The characters a number keeps ("-", the decimal separator, digits) with the group separator and
    // blanks skipped; nothing for any other character.
    std::optional<QString> keptChars(const QString& text) const;
    // Grouping and rounding (half away from zero) of a plain decimal text "-123.456".
    QString formatPlain(const QString& plain, int places, bool grouped) const;

    int FDigits = 0;
    QChar fdec;
    QString Fertext;
    bool FCheckOnLeave = false;

private:
    bool acceptsChar(QChar k);
};

// Decimal amounts and rates. The value, Min and Max are kept as exact decimal texts, so amounts enter
// and leave through Money without passing through floating point, and ranges compare exactly whatever
// Digits is. Value, Min and Max as double are for rates (percentages such as 1.5), never for amounts.
class TNumFloatEdit : public TNumEditBase {
    Q_OBJECT
public:
    explicit TNumFloatEdit(QWidget* parent = nullptr);

    // The text read as a number, clamped to [Min, Max], nearest double.
    double Value() const;
    // Written as the shortest decimal that reads back as the same double (1.5, 0.3); not finite: 0.
    void setValue(double value);
    // The text read exactly (rounded half away from zero to four places), clamped to [Min, Max]; beyond
    // money's own range, the nearest end of it.
    Money MoneyValue() const;
    void setMoneyValue(Money value);

    // The limits; as double for rates, as Money for amounts. A limit that is not finite is ignored.
    double Min() const;
    void setMin(double value);
    double Max() const;
    void setMax(double value);
    Money MoneyMin() const;
    void setMoneyMin(Money value);
    Money MoneyMax() const;
    void setMoneyMax(Money value);

protected:
    int typedDigits() const override { return FDigits; }
    bool minIsNegative() const override { return FMin.startsWith(u'-'); }
    int rangeOf(const QString& text) const override;
    QString limitText(bool max) const override;
    QString valueText(bool grouped) const override;
    void rewriteValue() override;

private:
    // The text as a canonical decimal ("0" when it does not read as a number).
    QString plainOf(const QString& text) const;
    // The canonical decimal of the text, clamped into the range.
    QString clampedPlain() const;
    void writePlain(const QString& plain);
    void setMinPlain(QString plain);
    void setMaxPlain(QString plain);
    // A canonical decimal rounded half away from zero to four places, clamped to money's range.
    Money moneyOf(const QString& plain) const;

    // Canonical decimal texts: "-" for negatives, no leading or trailing zeros, "." as the point.
    QString FMin = QStringLiteral("-999999999999");
    QString FMax = QStringLiteral("999999999999");
};

// Whole numbers (card numbers, counts, settings).
class TNumIntEdit : public TNumEditBase {
    Q_OBJECT
public:
    explicit TNumIntEdit(QWidget* parent = nullptr);

    std::int64_t Value() const;
    void setValue(std::int64_t value);

    std::int64_t Min() const { return FMin; }
    void setMin(std::int64_t value);
    std::int64_t Max() const { return FMax; }
    void setMax(std::int64_t value);

protected:
    // A whole number never takes a decimal separator, whatever Digits says: a text with one would
    // read back as 0.
    int typedDigits() const override { return 0; }
    bool minIsNegative() const override { return FMin < 0; }
    int rangeOf(const QString& text) const override;
    QString limitText(bool max) const override;
    QString valueText(bool grouped) const override;
    void rewriteValue() override { setValue(Value()); }

private:
    std::int64_t parse(const QString& text) const;

    std::int64_t FMin = -2147483647;
    std::int64_t FMax = 2147483647;
};
