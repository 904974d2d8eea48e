#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <stdexcept>

// The cipher that protects secrets kept in the configuration files and the operator passwords in the
// database: two-key triple DES (key = 16-byte LMD digest of the key text's UTF-16LE bytes) in a CBC
// chain behind a random chain block, stored as Base64. Bit-compatible with values stored by earlier
// installations.

// A stored value that cannot be decrypted. what() is "Invalid Base64 Character" or "Invalid file format".
class ConfigCipherError : public std::runtime_error {
public:
    enum class Kind { InvalidBase64Character, InvalidFileFormat };
    explicit ConfigCipherError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The key text is empty: the deployment has not supplied CONFIG_KEY. Refused rather than encrypting
// under a key everyone knows.
class ConfigKeyError : public std::runtime_error {
public:
    ConfigKeyError();
};

// Each throws ConfigKeyError for an empty key, and std::runtime_error when the crypto library fails.
QString EncryptConfigValue(const QString& value, const QString& key);
// Also throws ConfigCipherError for a damaged value; a wrong key usually gives "Invalid file format",
// otherwise a garbage text.
QString DecryptConfigValue(const QString& stored, const QString& key);
// A damaged value or a missing key reads as the empty text.
QString DecryptConfigValueOrEmpty(const QString& stored, const QString& key);

// The deployment's key text (CONFIG_KEY in deploy.conf); empty when not configured.
QString ConfigKey();

namespace ConfigCipherDetail {

using ChainBlock = std::array<unsigned char, 8>;

// Encryption with a given plain chain block instead of a random one (reproducible output for tests).
QString EncryptConfigValue(const QString& value, const QString& key, const ChainBlock& chainBlock);

// Base64 as the stored values were written and read: a code unit outside '+'..'z' is
// "Invalid Base64 Character", a unit inside that range but outside the alphabet counts as 0x7F, and a
// length that is not a multiple of 4 is "Invalid file format".
QByteArray DecodeBase64(const QString& text);

} // namespace ConfigCipherDetail
