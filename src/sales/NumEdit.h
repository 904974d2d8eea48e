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

private:
    bool acceptsChar(QChar k);
};

// Decimal amounts. Value is an extended float; MoneyValue reads and writes the same number exactly as
// Money, for fields that hold amounts.
class TNumFloatEdit : public TNumEditBase {
    Q_OBJECT
public:
    explicit TNumFloatEdit(QWidget* parent = nullptr);

    long double Value() const;
    void setValue(long double value);
    // The text read exactly (rounded half away from zero to four places), clamped to [Min, Max].
    Money MoneyValue() const;
    void setMoneyValue(Money value);

    long double Min() const { return FMin; }
    void setMin(long double value);
    long double Max() const { return FMax; }
    void setMax(long double value);

protected:
    int typedDigits() const override { return FDigits; }
    bool minIsNegative() const override { return FMin < 0; }
    int rangeOf(const QString& text) const override;
    QString limitText(bool max) const override;
    QString valueText(bool grouped) const override;
    void rewriteValue() override;

private:
    // The text as a plain decimal ("" when it reads as 0) and its value.
    QString plainOf(const QString& text, long double* value) const;
    // The plain decimal of the value the text reads as, clamped into the range.
    QString clampedPlain() const;
    void writePlain(QString plain, long double value);

    long double FMin = -999999999999.0L;
    long double FMax = 999999999999.0L;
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
