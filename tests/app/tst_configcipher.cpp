/*
 * Pins the stored form of encrypted configuration values from several sides. Reference strings
 * made with a fixed chain block fix the exact output. Independent OpenSSL decryption in the
 * helpers checks the layout underneath: the key text is digested as UTF-16LE bytes by LmdDigest
 * into a 16-byte two-key DES-EDE key. The stored bytes are an 8-byte block 0 followed by CBC
 * blocks, the last of which carries the tail and its length. Further tests fix which error each
 * kind of damage gives, then cover random round trips, differing encryptions, wrong and empty
 * keys, and reading the key from deploy.conf.
 */
#include "app/ConfigCipher.h"
#include "app/DeployConfig.h"
#include "app/LmdDigest.h"
#include "support/TestEnv.h"

#include <QRandomGenerator>
#include <QtTest>

#include <openssl/evp.h>

#include <memory>

namespace {

// kKeyA is the key behind every reference string; kKeyB serves only as a wrong key.
const QString kKeyA = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString kKeyB = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");
// A fixed chain block makes ConfigCipherDetail::EncryptConfigValue repeatable, so its output can
// be compared with the stored strings below.
const ConfigCipherDetail::ChainBlock kChain0to7{0, 1, 2, 3, 4, 5, 6, 7};

// Writes each UTF-16 unit low byte first, as the cipher encodes keys and values. For example, "a"
// becomes 61 00. The two halves of a surrogate pair are written as separate units, so one emoji
// gives four bytes.
QByteArray utf16le(const QString& s)
{
    QByteArray out;
    for (const QChar ch : s) {
        out.append(char(ch.unicode() & 0xFF));
        out.append(char(ch.unicode() >> 8));
    }
    return out;
}

// Independent decryption of single blocks with OpenSSL, to look inside stored values.
QByteArray desEdeDecryptEcb(const QByteArray& key16, const QByteArray& data)
{
    // The deleter frees the context on every return path, including the early empty return when
    // any OpenSSL step fails.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray out(data.size() + 16, '\0');
    int len = 0;
    int tail = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key16.constData());
    // Padding is turned off because stored values are whole 8-byte blocks carrying their own
    // length byte. With padding on, the final block would be checked and stripped as PKCS padding.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, k, nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                             reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &tail) != 1)
        return {};
    // len + tail is the count actually written, so the spare room reserved above is dropped.
    out.truncate(len + tail);
    return out;
}

// The plain blocks behind a stored value (block 0, the chain block, left out), decrypted in CBC.
QList<QByteArray> plainBlocks(const QString& stored, const QString& key)
{
    // Qt's own base64 decoder is used here rather than the cipher's, which keeps this helper
    // independent of the code under test.
    const QByteArray bytes = QByteArray::fromBase64(stored.toLatin1());
    // All blocks are decrypted in ECB in one call; the CBC chaining is undone by hand below.
    const QByteArray ecb = desEdeDecryptEcb(LmdDigest(utf16le(key)), bytes);
    QList<QByteArray> blocks;
    // Starts at the second block and XORs each decryption with the cipher block before it, so
    // cipher block 0 serves only as chaining input. For 24 stored bytes the loop runs at 8 and 16
    // and returns two plain blocks. Trailing bytes short of a whole block are ignored.
    for (qsizetype i = 8; i + 8 <= bytes.size(); i += 8) {
        QByteArray p = ecb.mid(i, 8);
        for (int j = 0; j < 8; ++j)
            p[j] = char(p[j] ^ bytes[i - 8 + j]);
        blocks << p;
    }
    return blocks;
}

// The stored value with one byte of its cipher bytes XORed. Flipping a bit of a cipher block flips
// the same bit of the next plain block.
QString tamper(const QString& stored, int index, char mask)
{
    // index counts decoded bytes, not base64 characters. Index 7 is the last byte of block 0,
    // which reaches byte 7 of the first plain block.
    QByteArray bytes = QByteArray::fromBase64(stored.toLatin1());
    bytes[index] = char(bytes[index] ^ mask);
    return QString::fromLatin1(bytes.toBase64());
}

// Builds a string of exactly length UTF-16 units mixing printable ASCII, Hangul syllables and
// surrogate pairs.
QString randomText(QRandomGenerator& gen, int length)
{
    QString s;
    // ASCII is picked one time in four, Hangul two in four, and a pair otherwise. The pair is
    // appended only when two units still fit, so the loop never overshoots and just picks again
    // when one unit is left.
    while (s.size() < length) {
        switch (gen.bounded(4)) {
        case 0:
            // bounded excludes its upper bound, so this yields 0x20 to 0x7E.
            s.append(QChar(char16_t(gen.bounded(0x20, 0x7F))));
            break;
        case 1:
        case 2:
            s.append(QChar(char16_t(gen.bounded(0xAC00, 0xD7A4)))); // Hangul syllables
            break;
        default:
            if (s.size() + 2 <= length)
                s.append(QString::fromUcs4(U"\U0001F600")); // a surrogate pair
            break;
        }
    }
    return s;
}

// Gives the stored length in base64 characters for a value of utf16Units units. Each unit is 2
// bytes, filling whole 8-byte blocks plus one final block that always exists, plus the 8-byte
// block 0; base64 then needs 4 characters per started 3 bytes. For "masterkey", 18 bytes give 2 +
// 1 blocks, 24 + 8 = 32 bytes, and 4 * 11 = 44 characters; an empty value gives 16 bytes and 24
// characters.
int storedLength(int utf16Units)
{
    const int bytes = 8 + 8 * (2 * utf16Units / 8 + 1);
    return 4 * ((bytes + 2) / 3);
}

} // namespace

// QtTest runs each private slot in turn; a slot with a _data partner runs once for every row that
// partner adds.
class TestConfigCipher : public QObject {
    Q_OBJECT

private slots:
    void lmdReferenceValues_data();
    void lmdReferenceValues();
    void lmdSizeOnlyCutsTheResult();

    void referenceValues_data();
    void referenceValues();

    void damagedValues_data();
    void damagedValues();
    void finalLengthByte_data();
    void finalLengthByte();
    void base64DecoderRules_data();
    void base64DecoderRules();

    void blockLayout_data();
    void blockLayout();
    void randomRoundTrip_data();
    void randomRoundTrip();
    void twoEncryptionsDiffer();
    void wrongKeyDoesNotGiveThePlainText_data();
    void wrongKeyDoesNotGiveThePlainText();

    void orEmptyTreatsDamageAsEmpty();
    void emptyKeyIsRefused();
    void configKeyComesFromDeployConf();
};

// The UTF-16LE rows and the key A row pin the digest of key texts as the cipher feeds them in. The
// ASCII and zero-byte rows pin the digest function itself.
void TestConfigCipher::lmdReferenceValues_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("empty") << QByteArray() << QByteArray("0bd132aa831c56ac1f92e61084a342d2");
    QTest::newRow("ASCII a") << QByteArray("a") << QByteArray("845eb2948758dc943b8a2f887491032e");
    QTest::newRow("UTF-16LE a") << QByteArray("a\0", 2) << QByteArray("c00e24ad2d3fe2d4d084b8a17b77606b");
    QTest::newRow("8 zero bytes") << QByteArray(8, '\0') << QByteArray("8aae0a7a6bd23c2beb1480ec91b3ff96");
    QTest::newRow("key A") << utf16le(kKeyA) << QByteArray("168f60694b6b590561b08a9866361565");
}

void TestConfigCipher::lmdReferenceValues()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, digest);
    QCOMPARE(LmdDigest(input).toHex(), digest);
}

// The second argument is the result length. A longer result starts with every shorter one, and 0
// or anything above 256 gives an empty result rather than an error.
void TestConfigCipher::lmdSizeOnlyCutsTheResult()
{
    const QByteArray input = utf16le(kKeyA);
    const QByteArray full = LmdDigest(input, 256);
    QCOMPARE(full.size(), 256);
    QCOMPARE(full.left(16), LmdDigest(input, 16));
    QCOMPARE(LmdDigest(input, 1), full.left(1));
    QVERIFY(LmdDigest(input, 0).isEmpty());
    QVERIFY(LmdDigest(input, 257).isEmpty());
}

// Lengths follow storedLength. "abcdefg" is 14 bytes, one whole block plus the final block, which
// with block 0 makes 24 bytes and 32 characters. "abcdefgh" fills two whole blocks and needs a
// third only for the length byte.
void TestConfigCipher::referenceValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString() << QStringLiteral("ivvJEIc9v/QhZczbdYz/JQ==");
    QTest::newRow("a") << QStringLiteral("a") << QStringLiteral("ivvJEIc9v/T8HJ02LnlOPg==");
    QTest::newRow("abcdefg") << QStringLiteral("abcdefg") << QStringLiteral("ivvJEIc9v/TKTvMRf5qKzCDMGxPLDbto");
    QTest::newRow("abcdefgh") << QStringLiteral("abcdefgh")
                              << QStringLiteral("ivvJEIc9v/TKTvMRf5qKzJZRz3pZy5tKNf+uOcrpqBg=");
    QTest::newRow("masterkey") << QStringLiteral("masterkey")
                               << QStringLiteral("ivvJEIc9v/RRC7rPn1BSZtyXq80Jfg6o9vU/5B/NZjk=");
    QTest::newRow("Korean") << QStringLiteral("비밀번호123") << QStringLiteral("ivvJEIc9v/TbpVwbcRB2jFznfgKkax2j");
}

// Both directions are checked, so a change to either the encoder or the decoder shows up against
// the same strings.
void TestConfigCipher::referenceValues()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QCOMPARE(ConfigCipherDetail::EncryptConfigValue(value, kKeyA, kChain0to7), stored);
    QCOMPARE(DecryptConfigValue(stored, kKeyA), value);
}

// Characters outside the accepted alphabet, whitespace and line ends included, give the character
// error even when the length is also wrong. Well-formed base64 of the wrong size gives the format
// error. This covers only block 0, no bytes at all, a base64 length that is not a multiple of 4,
// and 15 bytes that are not whole blocks.
void TestConfigCipher::damagedValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("error");
    const QString valid = QStringLiteral("ivvJEIc9v/RRC7rPn1BSZtyXq80Jfg6o9vU/5B/NZjk=");
    const QString badChar = QStringLiteral("Invalid Base64 Character");
    const QString badFormat = QStringLiteral("Invalid file format");
    QTest::newRow("blank") << QStringLiteral("ivvJEIc9v/RRC7rPn1BSZtyX q80Jfg6o9vU/5B/NZjk=") << badChar;
    QTest::newRow("CR LF after") << valid + QStringLiteral("\r\n") << badChar;
    QTest::newRow("brace") << QStringLiteral("ivvJEIc9v/QhZczbdYz{JQ==") << badChar;
    QTest::newRow("Hangul") << QStringLiteral("ivvJEIc9v/QhZczbdYz가JQ==") << badChar;
    QTest::newRow("8 bytes") << QStringLiteral("ivvJEIc9v/Q=") << badFormat;
    QTest::newRow("empty") << QString() << badFormat;
    QTest::newRow("length not a multiple of 4") << valid.chopped(1) << badFormat;
    QTest::newRow("15 bytes") << QString::fromLatin1(QByteArray(15, 'x').toBase64()) << badFormat;
}

// QFAIL inside the try fails any row that decrypts without throwing. The error is compared by its
// text, so these messages are part of what callers see.
void TestConfigCipher::damagedValues()
{
    QFETCH(QString, stored);
    QFETCH(QString, error);
    try {
        const QString text = DecryptConfigValue(stored, kKeyA);
        QFAIL(qPrintable(QStringLiteral("no error, got \"%1\"").arg(text)));
    } catch (const ConfigCipherError& e) {
        QCOMPARE(QString::fromLatin1(e.what()), error);
    }
}

// The length byte of the final block is made 8 (the old reader then returned the length byte itself
// as text) or larger (it read past the block); both are damage. Up to 7 is a valid tail.
void TestConfigCipher::finalLengthByte_data()
{
    QTest::addColumn<char>("mask");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("text");
    QTest::newRow("8") << char(0x08) << true << QString();
    QTest::newRow("255") << char(0xFF) << true << QString();
    QTest::newRow("128") << char(0x80) << true << QString();
    // A length byte of 6 keeps six of the zero padding bytes, which is three UTF-16 units of zero.
    // A length of 7 keeps seven bytes, and the odd last byte is dropped, again leaving three
    // units.
    QTest::newRow("6") << char(0x06) << false << QString(3, QChar(0));
    QTest::newRow("7, odd byte dropped") << char(0x07) << false << QString(3, QChar(0));
}

void TestConfigCipher::finalLengthByte()
{
    QFETCH(char, mask);
    QFETCH(bool, damaged);
    QFETCH(QString, text);
    // Empty value: the final block follows the chain block, so byte 7 of the chain block steers it.
    const QString stored = tamper(QStringLiteral("ivvJEIc9v/QhZczbdYz/JQ=="), 7, mask);
    try {
        const QString got = DecryptConfigValue(stored, kKeyA);
        // QVERIFY2 fails accepted damage and reports how many units came back.
        QVERIFY2(!damaged, qPrintable(QStringLiteral("accepted, got %1 units").arg(got.size())));
        QCOMPARE(got, text);
    } catch (const ConfigCipherError& e) {
        QVERIFY(damaged);
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Invalid file format"));
    }
}

void TestConfigCipher::base64DecoderRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // hex; "error" for an invalid character
    // The decoder under test is the cipher's own, and these rows pin where it accepts more than
    // standard base64 and where it stops.
    QTest::newRow("standard") << QStringLiteral("AAECAwQF") << QByteArray("000102030405");
    QTest::newRow("one pad") << QStringLiteral("AAE=") << QByteArray("0001");
    QTest::newRow("two pads") << QStringLiteral("AA==") << QByteArray("00");
    QTest::newRow("plus and slash") << QStringLiteral("+/+/") << QByteArray("fbffbf");
    // Only the low six bits of 0x7F, all ones, reach the output: "-A" gives 111111 000000, so the
    // first byte is 0xFC.
    QTest::newRow("dash counts as 0x7F") << QStringLiteral("-A==") << QByteArray("fc");
    QTest::newRow("at sign counts as 0x7F") << QStringLiteral("AA@A") << QByteArray("001fc0");
    // "AB" gives 000000 000001, and only the first byte, 0x00, is complete. A third '=' ends the
    // data, so the fourth character is only checked for range.
    QTest::newRow("after a third =, the fourth is only range checked") << QStringLiteral("AB=x") << QByteArray("00");
    QTest::newRow("but still range checked") << QStringLiteral("AB=~") << QByteArray("error");
    QTest::newRow("TAB") << QStringLiteral("AA\tA") << QByteArray("error");
    QTest::newRow("star is below the range") << QStringLiteral("AA*A") << QByteArray("error");
}

void TestConfigCipher::base64DecoderRules()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    try {
        QCOMPARE(ConfigCipherDetail::DecodeBase64(text).toHex(), bytes);
    } catch (const ConfigCipherError& e) {
        QCOMPARE(bytes, QByteArray("error"));
        // The error kind is checked rather than its text, so these rows pin the category of the
        // failure.
        QCOMPARE(e.kind(), ConfigCipherError::Kind::InvalidBase64Character);
    }
}

// Look inside with an independent decryption: whole plain blocks, then the tail padded with zeros
// and its length at offset 7.
void TestConfigCipher::blockLayout_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    QTest::newRow("a") << QStringLiteral("a");
    QTest::newRow("3 chars") << QStringLiteral("abc");
    QTest::newRow("8 chars") << QStringLiteral("abcdefgh");
    QTest::newRow("9 chars") << QStringLiteral("masterkey");
    QTest::newRow("Korean") << QStringLiteral("비밀번호123");
}

// For "abc", 6 plain bytes give no whole block and a last block of 61 00 62 00 63 00, one zero,
// then the length 06. For "abcdefgh", 16 bytes give two whole blocks and a last block of seven
// zeros followed by length 0.
void TestConfigCipher::blockLayout()
{
    QFETCH(QString, value);
    const QByteArray plain = utf16le(value);
    const QString stored = EncryptConfigValue(value, kKeyA);
    QCOMPARE(stored.size(), storedLength(int(value.size())));

    const QList<QByteArray> blocks = plainBlocks(stored, kKeyA);
    const qsizetype full = plain.size() / 8;
    // The count is full + 1 because the final length block is always present, even when the value
    // fills whole blocks.
    QCOMPARE(blocks.size(), full + 1);
    for (qsizetype i = 0; i < full; ++i)
        QCOMPARE(blocks[i], plain.mid(8 * i, 8));
    const qsizetype rest = plain.size() % 8;
    QByteArray last = plain.mid(8 * full) + QByteArray(7 - rest, '\0');
    last.append(char(rest));
    QCOMPARE(blocks.last(), last);
}

void TestConfigCipher::randomRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    // A fixed seed keeps the rows the same on every run. Lengths 0 to 40 cover every tail size the
    // UTF-16 bytes can leave (0, 2, 4 and 6 bytes) many times over, with and without surrogate
    // pairs.
    QRandomGenerator gen(20240611);
    for (int length = 0; length <= 40; ++length)
        QTest::addRow("length %d", length) << randomText(gen, length);
}

void TestConfigCipher::randomRoundTrip()
{
    QFETCH(QString, value);
    const QString stored = EncryptConfigValue(value, kKeyA);
    // The length is checked before decryption, so a change in size shows up even while the round
    // trip still works.
    QCOMPARE(stored.size(), storedLength(int(value.size())));
    QCOMPARE(DecryptConfigValue(stored, kKeyA), value);
}

// The public EncryptConfigValue takes no chain block, and its two results must differ, so it
// cannot reuse a fixed one. Both results must still decrypt to the same value.
void TestConfigCipher::twoEncryptionsDiffer()
{
    const QString value = QStringLiteral("masterkey");
    const QString first = EncryptConfigValue(value, kKeyA);
    const QString second = EncryptConfigValue(value, kKeyA);
    QVERIFY(first != second);
    QCOMPARE(DecryptConfigValue(first, kKeyA), value);
    QCOMPARE(DecryptConfigValue(second, kKeyA), value);
}

void TestConfigCipher::wrongKeyDoesNotGiveThePlainText_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("a") << QStringLiteral("a");
    QTest::newRow("masterkey") << QStringLiteral("masterkey");
    QTest::newRow("Korean") << QStringLiteral("비밀번호123");
    QTest::newRow("longer") << QStringLiteral("a longer password of 30 chars");
}

void TestConfigCipher::wrongKeyDoesNotGiveThePlainText()
{
    QFETCH(QString, value);
    const QString stored = EncryptConfigValue(value, kKeyA);
    // DecryptConfigValueOrEmpty is used because a wrong key may give either damage, returned as
    // empty, or other text; in both cases the result must not be the value.
    QVERIFY(DecryptConfigValueOrEmpty(stored, kKeyB) != value);
    // Key texts differing in case are different keys.
    QVERIFY(DecryptConfigValueOrEmpty(stored, kKeyA.toLower()) != value);
}

void TestConfigCipher::orEmptyTreatsDamageAsEmpty()
{
    // Inputs that make DecryptConfigValue throw give an empty string here. This includes bad
    // base64 and the empty key that DecryptConfigValue refuses with ConfigKeyError.
    QCOMPARE(DecryptConfigValueOrEmpty(QStringLiteral("ivvJEIc9v/RRC7rPn1BSZtyXq80Jfg6o9vU/5B/NZjk="), kKeyA),
             QStringLiteral("masterkey"));
    QCOMPARE(DecryptConfigValueOrEmpty(QStringLiteral("ivvJEIc9v/Q="), kKeyA), QString());
    QCOMPARE(DecryptConfigValueOrEmpty(QStringLiteral("not base64!"), kKeyA), QString());
    QCOMPARE(DecryptConfigValueOrEmpty(QStringLiteral("ivvJEIc9v/QhZczbdYz/JQ=="), QString()), QString());
}

// An empty key would be a key everyone knows; nothing is encrypted under it.
void TestConfigCipher::emptyKeyIsRefused()
{
    // ConfigKeyError is checked as its own exception type, separate from ConfigCipherError, in
    // both directions.
    QVERIFY_THROWS_EXCEPTION(ConfigKeyError, EncryptConfigValue(QStringLiteral("secret"), QString()));
    QVERIFY_THROWS_EXCEPTION(ConfigKeyError, DecryptConfigValue(QStringLiteral("ivvJEIc9v/QhZczbdYz/JQ=="), QString()));
}

void TestConfigCipher::configKeyComesFromDeployConf()
{
    TestEnv env;
    // TestEnv starts without deploy.conf, so ConfigKey is empty; reload then makes DeployConfig
    // read the newly written file.
    QCOMPARE(ConfigKey(), QString());
    env.writeFile(QStringLiteral("deploy.conf"), "[DEPLOY]\r\nCONFIG_KEY=" + kKeyA.toLatin1() + "\r\n");
    DeployConfig::reload();
    QCOMPARE(ConfigKey(), kKeyA);
    // The Korean reference string decrypts with the key read from the file, so the key text is
    // used exactly as written.
    QCOMPARE(DecryptConfigValue(QStringLiteral("ivvJEIc9v/TbpVwbcRB2jFznfgKkax2j"), ConfigKey()),
             QStringLiteral("비밀번호123"));
}

QTEST_GUILESS_MAIN(TestConfigCipher)
#include "tst_configcipher.moc"
