// Feeds arbitrary bytes to the decoding of texts an ODBC source gives as
// bytes (narrow and binary columns). The first byte chooses the source's
// character set. A text is either refused or holds no control character but
// tab, line feed and carriage return (no NUL: it would cut the text short
// wherever it is stored or shown); automatic decoding of valid UTF-8 gives
// exactly that text. Seeds: GBK names, a text with a NUL, bytes of no set.
#include "client/admin/KzImportText.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const sets[] = {"", "UTF-8", "GBK", "GB18030", "BIG5", "windows-1252", "KZ-NO-SUCH-SET"};
    const QString charset = QString::fromLatin1(sets[data[0] % (sizeof sets / sizeof *sets)]);
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const KzSourceText text = kzDecodeSourceText(bytes, charset);
    if (!text.ok) {
        if (!text.text.isEmpty())
            std::abort();
        return 0;
    }
    if (!kzAcceptableSourceText(text.text)) {
        std::fprintf(stderr, "import text: a control character got through\n");
        std::abort();
    }
    if (charset.isEmpty()) {
        const QString utf8 = QString::fromUtf8(bytes);
        if (!utf8.contains(QChar::ReplacementCharacter) && utf8 != text.text && !bytes.startsWith("\xef\xbb\xbf")) {
            std::fprintf(stderr, "import text: valid UTF-8 read as another set\n");
            std::abort();
        }
    }
    return 0;
}
