#pragma once
#include "app/TextCodec.h"

#include <QString>
#include <optional>

// "varenstd.txt" in the program folder.
QString ReleaseNotesFile();

// The release notes, or nothing when the file is missing or cannot be read.
std::optional<QString> ReadReleaseNotes(const QString& path = ReleaseNotesFile());
