// Any file the operator may choose: both readers through the format sniffing, zip packages
// included as they are (most changes to one end in its checksums).
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadAsWorkbook(InputBytes(data, size));
    return 0;
}
