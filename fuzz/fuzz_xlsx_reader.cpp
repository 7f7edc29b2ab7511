#include "model/excel/xlsx_reader.h"

#include <cstddef>
#include <cstdint>

// Any bytes end in rows or in none: no crash, no leak, no runaway allocation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto rows = XlsxReader::readFirstSheet(bytes);
    (void)rows;
    return 0;
}
