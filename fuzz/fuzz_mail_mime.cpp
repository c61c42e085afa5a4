// Feeds arbitrary bytes to the reading of received mail: the structure
// (GMime under our header-block rules), the header decoder and the charset
// table. Nothing may crash, and a decoded header holds no control character
// (it could end a protocol line it is written into).
#include "client/communication/MailCharset.h"
#include "client/communication/MailMime.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void noControls(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            std::abort();
}

const char *const kCharsets[] = {"", "utf-8", "gb2312", "big5", "utf-7", "windows-1251", "windows-", "GB18030"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first byte picks the charset a user might choose for the mail.
    const QString chosen = size > 0 ? QString::fromLatin1(kCharsets[data[0] % 8]) : QString();

    const KzParsedMail mail = KzMailMime::parse(input);
    for (const QString *text : {&mail.subject, &mail.from, &mail.to, &mail.cc, &mail.bcc, &mail.replyTo,
                                &mail.receiptAddress, &mail.receiptUser})
        noControls(*text);
    const KzParsedMail again = KzMailMime::parse(input, chosen);
    noControls(again.subject);

    // The first line as a header value, by each charset of the table.
    const qsizetype end = input.indexOf('\n');
    const QByteArray value = end < 0 ? input : input.left(end);
    noControls(KzMailCharset::DecodeHeader(value, chosen));
    (void)KzMailCharset::CharsetBytesToText(chosen, input);
    (void)KzMailCharset::WindowsCodePage(QString::fromLatin1(value.left(64)));
    return 0;
}
