// The text maps of a PDF name the characters shown, not the radicals the CJK
// fonts share their glyphs with; every entry keeps its length.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "client/widgets/KzPdfTextMap.h"

namespace {

QByteArray cmap(const QByteArray &body)
{
    return "15 0 obj\n<< /Length 99 >>\nstream\nbegincmap\n" + body + "endcmap\nendstream\nendobj\n";
}

} // namespace

TEST(KzPdfTextMap, RadicalsBecomeTheirIdeographsAndEntriesKeepTheirLength)
{
    const struct
    {
        const char *name;
        QByteArray written;
        QByteArray mended;
    } cases[] = {
        {"a range's array (as Qt writes it)",
         "2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0007> [<5BA2> <2F3E> <0009> <2F08> <2F47> <2FA6> <2F24> "
         "<2EC6>]\nendbfrange\n",
         "2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0007> [<5BA2> <6237> <0020> <4EBA> <65E5> <91D1> <5927> "
         "<89D2>]\nendbfrange\n"},
        {"single characters", "2 beginbfchar\n<0003> <2F3E>\n<2F08> <0041>\nendbfchar\n",
         "2 beginbfchar\n<0003> <6237>\n<2F08> <0041>\nendbfchar\n"},
        {"a range of one", "1 beginbfrange\n<0004> <0004> <2F08>\nendbfrange\n",
         "1 beginbfrange\n<0004> <0004> <4EBA>\nendbfrange\n"},
        // Consecutive codes naming consecutive characters: left as written.
        {"a longer range", "1 beginbfrange\n<0004> <0006> <2F08>\nendbfrange\n",
         "1 beginbfrange\n<0004> <0006> <2F08>\nendbfrange\n"},
        {"other characters", "1 beginbfchar\n<0005> <5BA2>\nendbfchar\n", "1 beginbfchar\n<0005> <5BA2>\nendbfchar\n"},
        {"a ligature", "1 beginbfchar\n<0005> <00660069>\nendbfchar\n",
         "1 beginbfchar\n<0005> <00660069>\nendbfchar\n"},
        // A radical the supplement holds only by its shared glyph, and one
        // no font shares.
        {"the supplement", "1 beginbfchar\n<0005> <2EA0>\n<0006> <2E80>\nendbfchar\n",
         "1 beginbfchar\n<0005> <6C11>\n<0006> <2E80>\nendbfchar\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray pdf = "%PDF-1.4\n" + cmap(c.written) + "trailer\n";
        const QByteArray mended = kzMendPdfTextMap(pdf);
        EXPECT_EQ(mended.size(), pdf.size());
        EXPECT_EQ(mended, "%PDF-1.4\n" + cmap(c.mended) + "trailer\n");
    }
}

// Bytes outside the maps stay, even when they look like map entries.
TEST(KzPdfTextMap, OnlyTheMapsChange)
{
    const QByteArray pdf = "<2F3E> beginbfchar\n<0001> <2F3E>\nendbfchar\n<2F3E> (text) <0009>";
    EXPECT_EQ(kzMendPdfTextMap(pdf), QByteArray("<2F3E> beginbfchar\n<0001> <6237>\nendbfchar\n<2F3E> (text) <0009>"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.pdf"));
    EXPECT_FALSE(kzMendPdfTextMapFile(file));
}
