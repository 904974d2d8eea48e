/*
 * Turns a key text into a two-key triple DES cipher and runs it one 8-byte block at a time in a
 * hand-built CBC chain. Encryption writes the encrypted chain block first, then each plain block
 * XORed with the ciphertext before it, then a last block holding the leftover bytes and their
 * count. Decryption reverses the chain and uses that count to cut the text, after decoding Base64
 * with its own tolerant decoder. Buffers holding key bytes or plain text are wiped when their
 * scope ends.
 */
#include "app/ConfigCipher.h"

#include "app/DeployConfig.h"
#include "app/LmdDigest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kBlock = 8;

const char* errorText(ConfigCipherError::Kind kind)
{
    switch (kind) {
    case ConfigCipherError::Kind::InvalidBase64Character:
        return "Invalid Base64 Character";
    case ConfigCipherError::Kind::InvalidFileFormat:
        break;
    }
    return "Invalid file format";
}

[[noreturn]] void fail(ConfigCipherError::Kind kind) { throw ConfigCipherError(kind); }

// Wipes a buffer that held key material or plain text.
struct Wipe {
    QByteArray& bytes;
    // Runs on every exit from the scope, exceptions included. A Wipe must be declared after the
    // buffer it refers to, so that it is destroyed first.
    ~Wipe()
    {
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
};

QByteArray utf16le(const QString& text)
{
    // Low byte first for each code unit, so "A" gives 41 00; surrogate pairs pass through as two
    // units.
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
    return out;
}

// An odd trailing byte is dropped.
QString fromUtf16le(const unsigned char* bytes, qsizetype size)
{
    QString out;
    out.reserve(size / 2);
    // Example: the 5 bytes 41 00 42 00 07 give "AB", since the loop stops when fewer than two
    // bytes remain.
    for (qsizetype i = 0; i + 1 < size; i += 2)
        out.append(QChar(char16_t(bytes[i] | bytes[i + 1] << 8)));
    return out;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct CipherFree {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

[[noreturn]] void cryptoFailure()
{
    throw std::runtime_error("the crypto library refused the configuration cipher");
}

// Two-key triple DES (EDE) on single 8-byte blocks; the chaining is done by the callers.
class TripleDes {
public:
    explicit TripleDes(const QString& keyText)
    {
        // Refused before any digest or cipher work is done.
        if (keyText.isEmpty())
            throw ConfigKeyError();
        QByteArray text = utf16le(keyText);
        const Wipe wipeText{text};
        QByteArray key = LmdDigest(text, 16);
        const Wipe wipeKey{key};

        const std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(nullptr, "DES-EDE-ECB", nullptr));
        if (!cipher)
            cryptoFailure();
        const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
        enc_.reset(EVP_CIPHER_CTX_new());
        dec_.reset(EVP_CIPHER_CTX_new());
        if (!enc_ || !dec_ || EVP_EncryptInit_ex2(enc_.get(), cipher.get(), k, nullptr, nullptr) != 1
            || EVP_DecryptInit_ex2(dec_.get(), cipher.get(), k, nullptr, nullptr) != 1
            || EVP_CIPHER_CTX_set_padding(enc_.get(), 0) != 1 || EVP_CIPHER_CTX_set_padding(dec_.get(), 0) != 1)
            cryptoFailure();
    }

    void encrypt(const unsigned char* in, unsigned char* out) { run(enc_.get(), in, out); }
    void decrypt(const unsigned char* in, unsigned char* out) { run(dec_.get(), in, out); }

private:
    static void run(EVP_CIPHER_CTX* ctx, const unsigned char* in, unsigned char* out)
    {
        int len = 0;
        // Each call handles one block with padding off, so the library must return exactly 8
        // bytes; any other length counts as a library failure.
        if (EVP_CipherUpdate(ctx, out, &len, in, kBlock) != 1 || len != kBlock)
            cryptoFailure();
    }

    CtxPtr enc_;
    CtxPtr dec_;
};

int base64Value(char16_t u)
{
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    return 0x7F; // in range but not in the alphabet: garbage bits, not an error
}

} // namespace

ConfigCipherError::ConfigCipherError(Kind kind) : std::runtime_error(errorText(kind)), kind_(kind) {}

ConfigKeyError::ConfigKeyError()
    : std::runtime_error("The configuration key is not set (CONFIG_KEY in deploy.conf).")
{
}

namespace ConfigCipherDetail {

QByteArray DecodeBase64(const QString& text)
{
    // 43..122 is '+'..'z', so '=' and the punctuation between the letter and digit ranges pass
    // this check and reach base64Value.
    for (const QChar ch : text) {
        if (ch.unicode() < 43 || ch.unicode() > 122)
            fail(ConfigCipherError::Kind::InvalidBase64Character);
    }
    // The original decoder read past the end of such a text; nothing sound can come of it.
    if (text.size() % 4 != 0)
        fail(ConfigCipherError::Kind::InvalidFileFormat);

    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    // Example: for "QQ==", v0 = v1 = 16, so the first byte is 16<<2 | 16>>4 = 65 ('A'), and the
    // '=' at position 2 ends that group at one byte. A '=' is honoured in any group, not just the
    // last one.
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const int v0 = base64Value(text[i].unicode());
        const int v1 = base64Value(text[i + 1].unicode());
        const int v2 = base64Value(text[i + 2].unicode());
        const int v3 = base64Value(text[i + 3].unicode());
        out.append(char((v0 << 2 | v1 >> 4) & 0xFF));
        if (text[i + 2] != u'=') {
            out.append(char((v1 << 4 | v2 >> 2) & 0xFF));
            if (text[i + 3] != u'=')
                out.append(char((v2 << 6 | v3) & 0xFF));
        }
    }
    return out;
}

QString EncryptConfigValue(const QString& value, const QString& key, const ChainBlock& chainBlock)
{
    TripleDes des(key);
    QByteArray plain = utf16le(value);
    const Wipe wipePlain{plain};
    const qsizetype full = plain.size() / kBlock;
    const qsizetype rest = plain.size() % kBlock;

    // Block 0 holds the encrypted chain block, blocks 1..full the whole plain blocks, and block
    // full+1 the tail. Example: "AB" is 4 bytes, so full = 0 and rest = 4, giving 16 bytes and 24
    // Base64 characters.
    QByteArray out(kBlock * (full + 2), '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    des.encrypt(chainBlock.data(), o);

    unsigned char block[kBlock];
    // The CBC step XORs the plain block with the ciphertext block before it, then encrypts into
    // slot index. Slot 0 is filled first, so index 1 always has a predecessor.
    auto chain = [&](qsizetype index) {
        const unsigned char* prev = o + kBlock * (index - 1);
        for (int j = 0; j < kBlock; ++j)
            block[j] ^= prev[j];
        des.encrypt(block, o + kBlock * index);
    };
    const auto* p = reinterpret_cast<const unsigned char*>(plain.constData());
    for (qsizetype i = 0; i < full; ++i) {
        std::copy_n(p + kBlock * i, kBlock, block);
        chain(i + 1);
    }
    // The final block is always present: the remaining bytes, zeros, and their count at offset 7.
    std::fill_n(block, kBlock, 0);
    std::copy_n(p + kBlock * full, rest, block);
    // UTF-16LE plain text always has an even size, so rest is 0, 2, 4 or 6 and never reaches byte
    // 7.
    block[kBlock - 1] = static_cast<unsigned char>(rest);
    chain(full + 1);
    OPENSSL_cleanse(block, sizeof block);

    return QString::fromLatin1(out.toBase64());
}

} // namespace ConfigCipherDetail

QString EncryptConfigValue(const QString& value, const QString& key)
{
    ConfigCipherDetail::ChainBlock chainBlock{};
    if (RAND_bytes(chainBlock.data(), int(chainBlock.size())) != 1)
        throw std::runtime_error("no secure random bytes for the configuration cipher");
    return ConfigCipherDetail::EncryptConfigValue(value, key, chainBlock);
}

QString DecryptConfigValue(const QString& stored, const QString& key)
{
    // The key is built before the value is decoded, so an empty key throws ConfigKeyError even for
    // a damaged value.
    TripleDes des(key);
    const QByteArray cipher = ConfigCipherDetail::DecodeBase64(stored);
    if (cipher.size() < 2 * kBlock)
        fail(ConfigCipherError::Kind::InvalidFileFormat);

    // Block 0 is the chain value; the last complete block holds the tail and its length. Bytes after
    // the last complete block were always ignored.
    const qsizetype blocks = cipher.size() / kBlock;
    const auto* c = reinterpret_cast<const unsigned char*>(cipher.constData());
    // There is one plain block for each ciphertext block after block 0, and each is D(c[i]) XOR
    // c[i-1], the inverse of the chain step. Example: 24 decoded bytes give blocks = 3 and two
    // plain blocks.
    QByteArray plain(kBlock * (blocks - 1), '\0');
    const Wipe wipePlain{plain};
    auto* p = reinterpret_cast<unsigned char*>(plain.data());
    for (qsizetype i = 1; i < blocks; ++i) {
        unsigned char* dst = p + kBlock * (i - 1);
        des.decrypt(c + kBlock * i, dst);
        for (int j = 0; j < kBlock; ++j)
            dst[j] ^= c[kBlock * (i - 1) + j];
    }

    // This is where the last plain block starts. Its byte 7 is the number of text bytes in it, and
    // a value above 7 rejects the input.
    const qsizetype finalAt = kBlock * (blocks - 2);
    const int rest = p[finalAt + kBlock - 1];
    if (rest > kBlock - 1)
        fail(ConfigCipherError::Kind::InvalidFileFormat);
    // The text is every block before the last plus rest bytes of the last. With two plain blocks
    // and rest 4, that is 8 + 4 = 12 bytes, six characters.
    return fromUtf16le(p, finalAt + rest);
}

QString DecryptConfigValueOrEmpty(const QString& stored, const QString& key)
{
    // Only cipher and key errors become the empty text; a crypto-library failure still throws
    // std::runtime_error.
    try {
        return DecryptConfigValue(stored, key);
    } catch (const ConfigCipherError&) {
        return {};
    } catch (const ConfigKeyError&) {
        return {};
    }
}

QString ConfigKey() { return DeployConfig::current().configKey; }
