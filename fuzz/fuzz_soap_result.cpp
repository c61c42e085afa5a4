// Feeds arbitrary bytes to the reading of a short-message service answer:
// it gives the result's text or refuses the answer, never crashes, however
// deep the elements nest (a recursive reader overflows its stack on 100,000
// nested elements).
#include "client/communication/NoteService.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(NoteServiceSoap::MostReplyBytes))
        return 0; // the client never reads a larger answer
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        (void)NoteServiceSoap::resultOf(QStringLiteral("SendSM"), body);
    } catch (const NoteServiceSoap::Failure &) {
    }
    return 0;
}
