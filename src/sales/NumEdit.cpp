/*
 * Line edits for numbers that check each typed key, keep the number in range and format it with
 * grouping and rounding. A key press goes first to the owner's OnKeyPress hook and then to
 * acceptsChar. acceptsChar builds the text the key would produce and either refuses the key,
 * rewrites the text itself, or lets insert add it. On focus-in the text shows the value without
 * group separators; on focus-out it may be range-checked and is shown grouped. TNumFloatEdit keeps
 * its value and limits as canonical decimal text compared with compareDecimal, turning them into
 * double or Money only on the way out. Changing Digits, Min or Max rewrites the value through
 * rewriteValue, which clamps it into the range.
 */
#include "sales/NumEdit.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "controls/FocusNavigation.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// "-" then digits with at most one "." somewhere, at least one digit.
bool isDecimal(const QString& s)
{
    // Examples: "-.5" and "5." pass, while "-", "." and "1.2.3" fail.
    qsizetype i = s.startsWith(u'-') ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (isAsciiDigit(s[i]))
            digit = true;
        else if (s[i] == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// Both "" and a lone "-" fail because no digit follows the sign.
bool isWhole(const QString& s)
{
    const qsizetype start = s.startsWith(u'-') ? 1 : 0;
    if (s.size() == start)
        return false;
    return std::all_of(s.begin() + start, s.end(), isAsciiDigit);
}

// The canonical form of a text that isDecimal accepts: no leading zeros before the point, no trailing
// zeros after it, no point without a fraction, no "-0". Equal numbers then have equal texts.
QString canonical(const QString& s)
{
    // Examples: "-007.500" becomes "-7.5", ".5" becomes "0.5", and "-0.00" becomes "0", so zero
    // never keeps a sign.
    const bool neg = s.startsWith(u'-');
    const QString body = neg ? s.mid(1) : s;
    const qsizetype dot = body.indexOf(u'.');
    QString whole = dot < 0 ? body : body.left(dot);
    QString frac = dot < 0 ? QString() : body.mid(dot + 1);
    qsizetype lead = 0;
    while (lead < whole.size() && whole[lead] == u'0')
        ++lead;
    whole.remove(0, lead);
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (whole.isEmpty() && frac.isEmpty())
        return QStringLiteral("0");
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString out = neg ? QStringLiteral("-") + whole : whole;
    if (!frac.isEmpty())
        out += u'.' + frac;
    return out;
}

// Two canonical magnitudes (no sign) compared: -1, 0 or 1.
int compareMagnitude(QStringView a, QStringView b)
{
    // Because canonical texts have no leading zeros, a longer whole part means a larger number:
    // "12.5" beats "9.99" on length alone. Equal lengths compare digit by digit, as character
    // order matches digit order.
    const qsizetype da = a.indexOf(u'.');
    const qsizetype db = b.indexOf(u'.');
    const QStringView wa = da < 0 ? a : a.left(da);
    const QStringView wb = db < 0 ? b : b.left(db);
    if (wa.size() != wb.size())
        return wa.size() < wb.size() ? -1 : 1;
    if (const int c = wa.compare(wb); c != 0)
        return c < 0 ? -1 : 1;
    // Without trailing zeros, a fraction that is the start of the other is the smaller one.
    const int c = (da < 0 ? QStringView() : a.mid(da + 1)).compare(db < 0 ? QStringView() : b.mid(db + 1));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Two canonical decimals compared exactly, whatever their length: -1, 0 or 1.
int compareDecimal(const QString& a, const QString& b)
{
    // For negatives the magnitude order flips: "-2" against "-10" compares 2 with 10 as -1, which
    // becomes 1. This relies on canonical input having no "-0".
    const bool negA = a.startsWith(u'-');
    const bool negB = b.startsWith(u'-');
    if (negA != negB)
        return negA ? -1 : 1;
    if (negA)
        return -compareMagnitude(QStringView(a).mid(1), QStringView(b).mid(1));
    return compareMagnitude(a, b);
}

// A finite double as the shortest decimal that reads back as the same double: 1.5, not
// 1.5000000000000000; 0.3, not 0.29999999999999998890.
QString plainFromDouble(double v)
{
    char buf[400];   // the longest fixed form of a double is about 330 characters
    // The fixed format with no precision gives the shortest text that reads back exactly;
    // canonical then strips what is left over, and a conversion error gives "0".
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc())
        return QStringLiteral("0");
    return canonical(QString::fromLatin1(buf, res.ptr - buf));
}

// A canonical decimal as the nearest double; beyond the range of double, an infinity or zero.
double doubleOf(const QString& plain)
{
    const QByteArray s = plain.toLatin1();
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    // An out-of-range text that starts with "0." or "-0." is too small to represent, so it becomes
    // a signed zero; any other out-of-range text is too large and becomes an infinity.
    if (res.ec == std::errc::result_out_of_range) {
        const bool neg = s.startsWith('-');
        if (s.startsWith(neg ? "-0." : "0."))
            return neg ? -0.0 : 0.0;
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return res.ec == std::errc() ? v : 0;
}

const QString kMinMessage = QStringLiteral("Min-Value has to be less than or equal to Max-Value !");
const QString kMaxMessage = QStringLiteral("Max-Value has to be greater than or equal to Min-Value !");

} // namespace

const QString TNumEditBase::kNoText = QStringLiteral("[No Text]");

// Fertext starts as kNoText, so no range message appears until an ErrorMessage is set.
TNumEditBase::TNumEditBase(QWidget* parent) : QLineEdit(parent), Fertext(kNoText)
{
    // A locale decimal point longer than one character falls back to ".".
    const QString point = QLocale().decimalPoint();
    fdec = point.size() == 1 ? point.front() : QChar(u'.');
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Digits need no input method; a composing Korean input method would bypass the key check.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void TNumEditBase::setDigits(int digits)
{
    // For example, 25 becomes 18 and -1 becomes 0; the current value is then reformatted to the
    // new number of places.
    FDigits = std::clamp(digits, 0, 18);
    rewriteValue();
}

void TNumEditBase::showError(const QString& text) const
{
    if (text.isEmpty() || text == kNoText)
        return;
    dialogs().messageBox(QString::fromUtf16(kAppTitle), text, MsgIcon::None, MsgButtons::Ok, MsgResult::Ok);
}

std::optional<QString> TNumEditBase::keptChars(const QString& text) const
{
    // The group separator is whichever of "." and "," is not the decimal point. With fdec ",",
    // "1.234,5" gives "1234.5". The result always uses "." as its point.
    const QChar group = fdec == u',' ? u'.' : u',';
    QString kept;
    for (QChar c : text) {
        if (isAsciiDigit(c) || c == u'-')
            kept += c;
        else if (c == fdec)
            kept += u'.';
        else if (c == group || c == u' ')
            continue;
        else
            return std::nullopt;
    }
    return kept;
}

QString TNumEditBase::formatPlain(const QString& plain, int places, bool grouped) const
{
    bool neg = plain.startsWith(u'-');
    const QString body = neg ? plain.mid(1) : plain;
    const qsizetype dot = body.indexOf(u'.');
    QString intPart = dot < 0 ? body : body.left(dot);
    QString frac = dot < 0 ? QString() : body.mid(dot + 1);
    // Rounding example: "9.995" to two places. The dropped digit is 5, so the carry turns "999"
    // into "1000", which splits into "10" and "00". With places 0, "2.5" rounds to "3".
    if (frac.size() > places) {
        const bool up = frac[places] >= u'5';
        frac.truncate(places);
        if (up) {
            // Half away from zero: add one unit in the last kept place to the magnitude.
            QString all = intPart + frac;
            qsizetype i = all.size() - 1;
            for (; i >= 0; --i) {
                if (all[i] == u'9') {
                    all[i] = u'0';
                } else {
                    all[i] = QChar(all[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                all.prepend(u'1');
            intPart = all.left(all.size() - places);
            frac = all.right(places);
        }
    } else {
        // A short fraction is padded, so "1.5" with three places becomes "1.500".
        frac = frac.leftJustified(places, u'0');
    }
    while (intPart.size() > 1 && intPart.front() == u'0')
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    // A value that rounds to zero loses its sign: "-0.004" to two places shows as "0.00".
    if (std::all_of(intPart.begin(), intPart.end(), [](QChar c) { return c == u'0'; })
        && std::all_of(frac.begin(), frac.end(), [](QChar c) { return c == u'0'; }))
        neg = false;
    if (grouped) {
        const QChar group = fdec == u',' ? u'.' : u',';
        // Separators go in from the right every three digits: "1234567" becomes "1,234,567".
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, group);
    }
    QString out = neg ? QStringLiteral("-") + intPart : intPart;
    // The output uses fdec as its point, and with no places it has no point at all.
    if (places > 0)
        out += fdec + frac;
    return out;
}

bool TNumEditBase::acceptsChar(QChar k)
{
    const QString t = text();
    // A typed key replaces any selection, so the candidate text is whatever lies left of the
    // selection, then the key, then whatever lies right of it; with no selection the cursor marks
    // the place.
    const qsizetype selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const qsizetype selLen = hasSelectedText() ? selectionLength() : 0;
    const QString l = t.left(selStart);
    const QString r = t.mid(selStart + selLen);
    const QString around = l + r;

    // A typed group separator is refused, even though keptChars would skip it in a pasted or
    // stored text.
    if (!isAsciiDigit(k) && k != fdec && k != u'-')
        return false;
    if (k == fdec && around.contains(fdec))
        return false;
    if (k == u'-' && around.contains(u'-'))
        return false;
    if (k == u'-' && !minIsNegative())
        return false;
    // TNumIntEdit always returns 0 here, so it never accepts a point.
    if (k == fdec && typedDigits() == 0)
        return false;

    const QString n = l + k + r;
    // Example with Digits 2: typing "4" at the end of "1.23" would leave three places after the
    // point, so the key is refused.
    if (const qsizetype dot = n.indexOf(fdec); dot >= 0 && n.size() - dot - 1 > typedDigits())
        return false;
    if (k == u'-' && n.indexOf(u'-') != 0)
        return false;
    // A lone sign is not a number, so the text is rewritten instead of inserting the key.
    if (n == QStringLiteral("-")) {
        // The next digit replaces the selected zero.
        setText(QStringLiteral("-0"));
        setSelection(1, 1);
        return false;
    }
    // A lone point becomes "0", the point and "0", with the last zero selected, so typing 5 next
    // gives "0.5".
    if (n == QString(fdec)) {
        setText(QStringLiteral("0") + fdec + QStringLiteral("0"));
        setSelection(2, 1);
        return false;
    }
    // Unless checking waits until leaving, a key that would put the text out of range is dropped.
    // The message shows, and the text becomes the nearer limit (Max when above), fully selected.
    if (const int range = FCheckOnLeave ? 0 : rangeOf(n); range != 0) {
        showError(Fertext);
        setText(limitText(range > 0));
        selectAll();
        return false;
    }
    return true;
}

void TNumEditBase::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Keys with no text or a single character under Control, Alt or Meta, such as shortcuts, are
    // left to QLineEdit.
    const bool typedChar =
        typed.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // A read-only edit takes no typing; insert() would bypass that.
    if (typedChar && !isReadOnly()) {
        QChar k = typed.front();
        if (OnKeyPress)
            OnKeyPress(k);
        if (k.isNull()) {
            event->accept();
            return;
        }
        // Control characters such as Backspace or Enter go on to QLineEdit so that editing keys
        // keep working.
        const bool control = k.unicode() < 32 || k.unicode() == 127;
        if (!control) {
            if (acceptsChar(k))
                insert(QString(k));
            // Every other character is consumed whether accepted or not, so QLineEdit never
            // inserts a refused key.
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
    // Focus moves only after QLineEdit has handled the key, and only without any modifier, Shift
    // included.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))) {
        if (event->key() == Qt::Key_Up)
            FocusNavigation::moveFocus(this, false);
        else if (event->key() == Qt::Key_Down)
            FocusNavigation::moveFocus(this, true);
    }
}

void TNumEditBase::focusInEvent(QFocusEvent* event)
{
    // Re-activating the window or closing a context menu does not enter the control anew.
    const bool entered = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    // On a real entry the ungrouped value replaces the text. selectAll runs after the base
    // handler, so the whole text ends up selected whatever that handler did with the cursor.
    if (entered)
        setText(valueText(false));
    QLineEdit::focusInEvent(event);
    if (entered)
        selectAll();
}

void TNumEditBase::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // On a real exit, a failed range check may first put a limit in. valueText then shows the
    // clamped value grouped and rounded to Digits.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        if (FCheckOnLeave)
            CheckRange();
        setText(valueText(true));
    }
}

bool TNumEditBase::CheckRange()
{
    // Text that does not read as a number is judged as 0.
    const int range = rangeOf(text());
    if (range == 0)
        return true;
    showError(Fertext);
    setText(limitText(range > 0));
    return false;
}

// ---- TNumFloatEdit

TNumFloatEdit::TNumFloatEdit(QWidget* parent) : TNumEditBase(parent) { setText(QStringLiteral("0")); }

// Unreadable text such as "abc" or "1-2" reads as "0".
QString TNumFloatEdit::plainOf(const QString& t) const
{
    const auto kept = keptChars(t);
    if (!kept || !isDecimal(*kept))
        return QStringLiteral("0");
    return canonical(*kept);
}

QString TNumFloatEdit::clampedPlain() const
{
    const QString plain = plainOf(text());
    if (compareDecimal(plain, FMin) < 0)
        return FMin;
    if (compareDecimal(plain, FMax) > 0)
        return FMax;
    return plain;
}

double TNumFloatEdit::Value() const { return doubleOf(clampedPlain()); }

// An out-of-range value shows the message and writes the nearer limit instead.
void TNumFloatEdit::writePlain(const QString& plain)
{
    const QString* shown = &plain;
    if (compareDecimal(plain, FMax) > 0) {
        showError(Fertext);
        shown = &FMax;
    } else if (compareDecimal(plain, FMin) < 0) {
        showError(Fertext);
        shown = &FMin;
    }
    setText(formatPlain(*shown, FDigits, true));
}

void TNumFloatEdit::setValue(double value)
{
    // A value that is not finite is written as "0".
    writePlain(std::isfinite(value) ? plainFromDouble(value) : QStringLiteral("0"));
}

Money TNumFloatEdit::moneyOf(const QString& plain) const
{
    // Rounding to four places without grouping turns "1.23456" into "1.2346". formatPlain writes
    // the point as fdec, so a "," point is turned back into "." before Money parses the text.
    QString rounded = formatPlain(plain, 4, false);
    if (fdec != u'.')
        rounded.replace(fdec, u'.');
    if (const auto m = Money::tryParse(rounded))
        return *m;
    // Only a range wider than money's own reaches here.
    return rounded.startsWith(u'-') ? Money::fromRaw(std::numeric_limits<std::int64_t>::min())
                                    : Money::fromRaw(std::numeric_limits<std::int64_t>::max());
}

Money TNumFloatEdit::MoneyValue() const { return moneyOf(clampedPlain()); }

// Money enters through its text made canonical, never through double.
void TNumFloatEdit::setMoneyValue(Money value) { writePlain(canonical(value.toString())); }

double TNumFloatEdit::Min() const { return doubleOf(FMin); }

double TNumFloatEdit::Max() const { return doubleOf(FMax); }

Money TNumFloatEdit::MoneyMin() const { return moneyOf(FMin); }

Money TNumFloatEdit::MoneyMax() const { return moneyOf(FMax); }

void TNumFloatEdit::setMin(double value)
{
    if (std::isfinite(value))
        setMinPlain(plainFromDouble(value));
}

void TNumFloatEdit::setMax(double value)
{
    if (std::isfinite(value))
        setMaxPlain(plainFromDouble(value));
}

void TNumFloatEdit::setMoneyMin(Money value) { setMinPlain(canonical(value.toString())); }

void TNumFloatEdit::setMoneyMax(Money value) { setMaxPlain(canonical(value.toString())); }

// An equal limit returns early without rewriting. A Min above Max warns and becomes Max; for
// example, Max 100 with setMin(150) makes Min 100, and rewriteValue then clamps the value to 100.
void TNumFloatEdit::setMinPlain(QString plain)
{
    if (compareDecimal(plain, FMin) == 0)
        return;
    if (compareDecimal(plain, FMax) > 0) {
        showError(kMinMessage);
        plain = FMax;
    }
    FMin = plain;
    rewriteValue();
}

// The mirror of setMinPlain: a Max below Min warns and becomes Min.
void TNumFloatEdit::setMaxPlain(QString plain)
{
    if (compareDecimal(plain, FMax) == 0)
        return;
    if (compareDecimal(plain, FMin) < 0) {
        showError(kMaxMessage);
        plain = FMin;
    }
    FMax = plain;
    rewriteValue();
}

int TNumFloatEdit::rangeOf(const QString& t) const
{
    const QString plain = plainOf(t);
    return compareDecimal(plain, FMin) < 0 ? -1 : compareDecimal(plain, FMax) > 0 ? 1 : 0;
}

QString TNumFloatEdit::limitText(bool max) const { return formatPlain(max ? FMax : FMin, FDigits, true); }

QString TNumFloatEdit::valueText(bool grouped) const { return formatPlain(clampedPlain(), FDigits, grouped); }

void TNumFloatEdit::rewriteValue()
{
    // Written from the exact text, so that a value survives a change of places or range unrounded.
    writePlain(clampedPlain());
}

// ---- TNumIntEdit

TNumIntEdit::TNumIntEdit(QWidget* parent) : TNumEditBase(parent) { setText(QStringLiteral("0")); }

// With "." as the point, "1,234" reads as 1234 and "12.5" reads as 0. A number too long for int64
// saturates at its minimum or maximum.
std::int64_t TNumIntEdit::parse(const QString& t) const
{
    const auto kept = keptChars(t);
    if (!kept || !isWhole(*kept))
        return 0;
    const std::string s = kept->toStdString();
    std::int64_t v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec == std::errc::result_out_of_range)
        return s[0] == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return res.ec == std::errc() ? v : 0;
}

// The value is clamped on reading, so text typed past the range while CheckOnLeave is on still
// yields a value inside it.
std::int64_t TNumIntEdit::Value() const { return std::clamp(parse(text()), FMin, FMax); }

void TNumIntEdit::setValue(std::int64_t value)
{
    if (value > FMax) {
        showError(Fertext);
        value = FMax;
    } else if (value < FMin) {
        showError(Fertext);
        value = FMin;
    }
    // Always written with no decimal places and with grouping.
    setText(formatPlain(QString::number(value), 0, true));
}

void TNumIntEdit::setMin(std::int64_t value)
{
    if (value == FMin)
        return;
    // A Min above Max warns and becomes Max, and rewriteValue then clamps the current value into
    // the new range.
    if (value > FMax) {
        showError(kMinMessage);
        value = FMax;
    }
    FMin = value;
    rewriteValue();
}

void TNumIntEdit::setMax(std::int64_t value)
{
    if (value == FMax)
        return;
    if (value < FMin) {
        showError(kMaxMessage);
        value = FMin;
    }
    FMax = value;
    rewriteValue();
}

int TNumIntEdit::rangeOf(const QString& t) const
{
    const std::int64_t v = parse(t);
    return v < FMin ? -1 : v > FMax ? 1 : 0;
}

QString TNumIntEdit::limitText(bool max) const { return formatPlain(QString::number(max ? FMax : FMin), 0, true); }

QString TNumIntEdit::valueText(bool grouped) const { return formatPlain(QString::number(Value()), 0, grouped); }
