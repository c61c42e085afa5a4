#include "client/widgets/KzPdfTextMap.h"

#include <QFile>
#include <QHash>
#include <QPrinter>

#include <algorithm>

namespace {

// The characters below U+4E00 whose glyph the program's print fonts (Noto
// Sans and Serif CJK SC) share with an ideograph, and that ideograph: the
// radicals of the supplement block, the Kangxi radical ⼾ (whose glyph is 户's,
// not that of its decomposition 戶) and four of extension A. Every other
// Kangxi radical shares its glyph with its compatibility decomposition.
const QHash<char16_t, char16_t> &sharedGlyphs()
{
    static const QHash<char16_t, char16_t> table = {
        {0x2E82, 0x4E5B}, {0x2E83, 0x4E5A}, {0x2E85, 0x4EBB}, {0x2E89, 0x5202}, {0x2E8E, 0x5140}, {0x2E8F, 0x5C23},
        {0x2E90, 0x5C22}, {0x2E92, 0x5DF3}, {0x2E93, 0x5E7A}, {0x2E94, 0x5F51}, {0x2E95, 0x5F50}, {0x2E96, 0x5FC4},
        {0x2E98, 0x624C}, {0x2E99, 0x6535}, {0x2E9B, 0x65E1}, {0x2E9E, 0x6B7A}, {0x2EA0, 0x6C11}, {0x2EA1, 0x6C35},
        {0x2EA3, 0x706C}, {0x2EA4, 0x722B}, {0x2EA6, 0x4E2C}, {0x2EA8, 0x72AD}, {0x2EAB, 0x7F52}, {0x2EAD, 0x793B},
        {0x2EAF, 0x7CF9}, {0x2EB0, 0x7E9F}, {0x2EB1, 0x7F53}, {0x2EB2, 0x7F52}, {0x2EB9, 0x8002}, {0x2EBA, 0x8080},
        {0x2EBE, 0x8279}, {0x2EC1, 0x864E}, {0x2EC2, 0x8864}, {0x2EC3, 0x8980}, {0x2EC5, 0x89C1}, {0x2EC6, 0x89D2},
        {0x2EC8, 0x8BA0}, {0x2EC9, 0x8D1D}, {0x2ECB, 0x8F66}, {0x2ECC, 0x8FB6}, {0x2ED0, 0x9485}, {0x2ED1, 0x9577},
        {0x2ED2, 0x9578}, {0x2ED3, 0x957F}, {0x2ED4, 0x95E8}, {0x2ED6, 0x961D}, {0x2ED8, 0x9752}, {0x2ED9, 0x97E6},
        {0x2EDA, 0x9875}, {0x2EDB, 0x98CE}, {0x2EDC, 0x98DE}, {0x2EDD, 0x98DF}, {0x2EDF, 0x98E0}, {0x2EE0, 0x9963},
        {0x2EE2, 0x9A6C}, {0x2EE3, 0x9AA8}, {0x2EE4, 0x9B3C}, {0x2EE5, 0x9C7C}, {0x2EE6, 0x9E1F}, {0x2EE7, 0x5364},
        {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4}, {0x2EEA, 0x9EFE}, {0x2EEB, 0x6589}, {0x2EEC, 0x9F50}, {0x2EEE, 0x9F7F},
        {0x2EEF, 0x7ADC}, {0x2EF0, 0x9F99}, {0x2EF1, 0x9F9C}, {0x2EF2, 0x4E80}, {0x2F3E, 0x6237}, {0x3ADA, 0x66F6},
        {0x3B35, 0x80F6}, {0x3B3A, 0x5E50}, {0x3BA3, 0x69E9},
    };
    return table;
}

// The character a map entry should name; the same when it is fine.
char16_t meant(char16_t c)
{
    if (const auto shared = sharedGlyphs().constFind(c); shared != sharedGlyphs().cend())
        return shared.value();
    if (c >= 0x2F00 && c <= 0x2FD5) {
        const QString ideograph = QString(QChar(c)).normalized(QString::NormalizationForm_KC);
        return ideograph.size() == 1 ? ideograph.at(0).unicode() : c;
    }
    // The space glyph is named by the lowest control character that has it.
    if (c >= 0x01 && c < 0x20)
        return 0x20;
    return c;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Rewrites a destination "<XXXX>" that starts at `at` (one UTF-16 unit;
// longer ones are surrogate pairs or ligatures and stay).
void mendDestination(QByteArray &pdf, qsizetype at)
{
    if (at + 5 >= pdf.size() || pdf.at(at) != '<' || pdf.at(at + 5) != '>')
        return;
    int value = 0;
    for (int i = 1; i <= 4; ++i) {
        const int digit = hexValue(pdf.at(at + i));
        if (digit < 0)
            return;
        value = value * 16 + digit;
    }
    const char16_t fixed = meant(char16_t(value));
    if (fixed == value)
        return;
    const QByteArray hex = QByteArray::number(fixed, 16).toUpper().rightJustified(4, '0');
    for (int i = 0; i < 4; ++i)
        pdf[at + 1 + i] = hex.at(i);
}

// The position of the next "<" at or after `from` before `end`; -1 when
// none.
qsizetype nextHex(const QByteArray &pdf, qsizetype from, qsizetype end)
{
    const qsizetype at = pdf.indexOf('<', from);
    return at >= 0 && at < end ? at : -1;
}

qsizetype afterHex(const QByteArray &pdf, qsizetype at)
{
    const qsizetype close = pdf.indexOf('>', at);
    return close < 0 ? pdf.size() : close + 1;
}

// "<src> <dst>" lines.
void mendChars(QByteArray &pdf, qsizetype from, qsizetype end)
{
    for (qsizetype at = nextHex(pdf, from, end); at >= 0;) {
        const qsizetype dst = nextHex(pdf, afterHex(pdf, at), end);
        if (dst < 0)
            return;
        mendDestination(pdf, dst);
        at = nextHex(pdf, afterHex(pdf, dst), end);
    }
}

// "<lo> <hi> <dst>" and "<lo> <hi> [<dst> ...]" lines; a single destination
// of a longer range stands for consecutive characters and stays.
void mendRanges(QByteArray &pdf, qsizetype from, qsizetype end)
{
    qsizetype at = from;
    while (true) {
        const qsizetype lo = nextHex(pdf, at, end);
        if (lo < 0)
            return;
        const qsizetype hi = nextHex(pdf, afterHex(pdf, lo), end);
        if (hi < 0)
            return;
        qsizetype rest = afterHex(pdf, hi);
        while (rest < end && (pdf.at(rest) == ' ' || pdf.at(rest) == '\n' || pdf.at(rest) == '\r'))
            ++rest;
        if (rest < end && pdf.at(rest) == '[') {
            const qsizetype close = pdf.indexOf(']', rest);
            const qsizetype stop = close < 0 || close > end ? end : close;
            for (qsizetype d = nextHex(pdf, rest, stop); d >= 0; d = nextHex(pdf, afterHex(pdf, d), stop))
                mendDestination(pdf, d);
            at = stop + 1;
        } else {
            const bool single = pdf.mid(lo, afterHex(pdf, lo) - lo) == pdf.mid(hi, afterHex(pdf, hi) - hi);
            if (single && rest < end)
                mendDestination(pdf, rest);
            at = rest < end ? afterHex(pdf, rest) : end;
        }
    }
}

void mendSections(QByteArray &pdf, const QByteArray &begin, const QByteArray &end,
                  void (*mend)(QByteArray &, qsizetype, qsizetype))
{
    for (qsizetype at = pdf.indexOf(begin); at >= 0; at = pdf.indexOf(begin, at)) {
        const qsizetype stop = pdf.indexOf(end, at);
        if (stop < 0)
            return;
        mend(pdf, at + begin.size(), stop);
        at = stop + end.size();
    }
}

} // namespace

QByteArray kzMendPdfTextMap(QByteArray pdf)
{
    mendSections(pdf, QByteArrayLiteral("beginbfchar"), QByteArrayLiteral("endbfchar"), mendChars);
    mendSections(pdf, QByteArrayLiteral("beginbfrange"), QByteArrayLiteral("endbfrange"), mendRanges);
    return pdf;
}

bool kzMendPdfTextMapFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray written = file.readAll();
    const QByteArray mended = kzMendPdfTextMap(written);
    if (mended == written)
        return true;
    // Same length: the bytes are overwritten where they lie.
    return file.seek(0) && file.write(mended) == mended.size();
}

void kzMendPrintedPdf(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        kzMendPdfTextMapFile(printer.outputFileName());
}
