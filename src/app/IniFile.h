#pragma once
#include "app/Refusal.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// An INI file with the semantics of the Windows profile functions: sections and keys compare without
// regard to case, booleans are written as 1 and 0, values are not escaped, and every call opens the
// file, reads or writes, and closes it again (nothing is cached, so two programs may share a file).
//
// Reading understands UTF-16LE (with or without a BOM), UTF-16BE with a BOM, UTF-8 (with or without
// BOM) and CP949; writing always produces UTF-16LE with a BOM, as the platform does. A missing file
// reads as defaults; the first write creates it (and its folder). Only a regular file of at most
// kMaxSize bytes is read: anything else (a folder, a pipe, a device) reads as defaults and is never
// replaced. A file with bytes that fit none of the encodings is read as well as it goes (they read
// as U+FFFD) but never rewritten, so that they are not lost. status() tells after every call what
// the call found, failure() what to show for it.
//
// A value is trimmed of surrounding blanks and one pair of matching surrounding quotes when read,
// as the profile functions do. To read back exactly what was written, a value that would lose
// something by that is written inside one extra pair of double quotes.
class IniFile {
public:
    // What the last call found or did.
    enum class Status {
        Ok,           // read or written
        Missing,      // no file: reads give their defaults; the first write creates it
        Unreadable,   // not a regular file, larger than kMaxSize, or not readable: reads give their
                      // defaults and nothing is written over it
        Undecodable,  // read, but some bytes are in none of the encodings: nothing is written over it
        WriteFailed,  // the new contents could not be saved; the old file stays as it was
        Refused,      // a name or value that cannot be stored (line break, "=" in a key)
    };
    static constexpr qint64 kMaxSize = 4 * 1024 * 1024;

    explicit IniFile(QString path);

    const QString& fileName() const { return path_; }
    // A regular file is at the path (Missing or Unreadable status when not).
    bool exists() const;

    Status status() const { return status_; }
    // Reads the file and says what it found: Ok, Missing, Unreadable or Undecodable.
    Status check() const;
    // The last call's failure as the error display shows it: a title and a text that names the file
    // and what went wrong. Nothing when the call succeeded or found no file.
    std::optional<TRefusal> failure() const;
    // The same, but only the first time that this file fails in this run: for the callers that read
    // and write the same file again and again (window geometry, grid layouts).
    std::optional<TRefusal> failureOncePerRun() const;

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    // Decimal or "0x"/"$" hexadecimal; anything else gives the default.
    int readInteger(const QString& section, const QString& key, int def) const;
    // Nonzero integer is true; a value that is no integer gives the default.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Each returns false when the file could not be written. Nothing is written, and false returned,
    // when a name or the value holds a line break (the rest would pose as other lines), a key holds
    // "=", or an existing file could not be read or decoded (it is never replaced then).
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    QStringList sections() const;                      // in file order
    QStringList keys(const QString& section) const;     // in file order, as spelt in the file
    std::vector<std::pair<QString, QString>> sectionValues(const QString& section) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    // Repeats of the section or key go as well, so that none surfaces in its place. Nothing to
    // remove is success and leaves the file (or its absence) as it was.
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

private:
    struct Loaded;
    Loaded load() const;
    bool save(const QStringList& lines);
    std::optional<QString> lookup(const QString& section, const QString& key) const;

    QString path_;
    mutable Status status_ = Status::Ok;
    mutable QString detail_;   // why, for the message: the system's reason or ours
};
