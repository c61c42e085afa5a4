// Feeds arbitrary bytes to the client's side of the workbook reader: the
// reply a reader child sends (KzWorkbookReply). A child that FreeXL's bugs
// turned against the client may send anything; the reply is refused whole or
// every row of every sheet reads back within the bytes it came in.
#include "client/admin/KzWorkbookReply.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    KzWorkbookReply reply;
    if (!reply.parse(bytes, nullptr))
        return 0;
    qsizetype text = 0;
    for (int s = 0; s < reply.sheets().size(); ++s) {
        const KzWorkbookReply::Sheet &sheet = reply.sheets().at(s);
        if (sheet.tooManyColumns)
            continue;
        for (quint32 r = 0; r < sheet.rows; ++r) {
            int overlong = -1;
            const QVariantList row = reply.row(s, r, &overlong);
            if (row.size() != sheet.columns)
                std::abort();
            for (const QVariant &v : row)
                text += v.isNull() ? 0 : v.toString().size();
        }
    }
    // Every character came out of the reply's own bytes.
    if (text > bytes.size())
        std::abort();
    return 0;
}
