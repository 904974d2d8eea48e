#pragma once
// What every fuzz target does with an input: put it in a file, read it as a workbook and check its
// rows, with limits small enough that a large declared sheet ends in a refusal, not in a long run.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

void ReadAsWorkbook(const QByteArray& file);

// The input's bytes, without a copy.
inline QByteArray InputBytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}
