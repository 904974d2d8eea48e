// The .xls reader on any bytes behind a compound document's signature: the compound document,
// the workbook stream's records, and libfreexl behind them.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray file = InputBytes(data, size);
    static const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (!file.startsWith(signature))
        file = signature + file.mid(signature.size());
    ReadAsWorkbook(file);
    return 0;
}
