/*
 * Table-driven checks of the general helpers: GUID texts, number tests and rounding, Chinese money
 * words, splitting and searching, address tests and the keyed scrambling of texts. Most of these
 * helpers are called with plain values and compared with a literal result, so the tables serve as
 * their exact contract, odd cases included. The ordered GUIDs are the exception: successive calls
 * must give increasing keys, also under several threads, so their test looks at relations between
 * results. Errors are reported in two ways, by a returned value or by KzError, and the tables keep
 * them apart.
 */
#include "common/util/KzUtils.h"
#include "common/types/KzError.h"
#include "common/util/KzOrderedGuid.h"

#include <QRegularExpression>
#include <QSet>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(KzUtilsGuid, NewGuidTextIsUpperCaseWithoutBracesAndAccepted)
{
    // Anchored at both ends, so braces or lower-case letters would fail.
    const QRegularExpression shape(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    // A set drops duplicates, so its final size proves that the texts differ.
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString guid = NewGUIDText();
        EXPECT_TRUE(shape.match(guid).hasMatch()) << guid.toStdString();
        EXPECT_TRUE(IsGUIDText(guid));
        EXPECT_TRUE(IsGUIDText(QLatin1Char('{') + guid + QLatin1Char('}')));
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100);
}

// Keys made in a burst from several threads: each of the GUID form, each new,
// and each thread's keys in increasing text order, so a bulk insert appends
// to its key index.
TEST(KzUtilsGuid, OrderedGuidTextsAreGuidsThatSortInTheOrderTheyWereMade)
{
    // The third group must begin with 7 and the fourth with 8, 9, A or B: the version and variant
    // marks of a time-ordered UUID.
    const QRegularExpression shape(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-7[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    constexpr int kOrderedGuidThreads = 4;
    constexpr int kOrderedGuidsEach = 20000;
    // Sized before the threads start and never resized, so each thread appends to its own list
    // without a lock.
    std::vector<QStringList> made(kOrderedGuidThreads);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (int t = 0; t < kOrderedGuidThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kOrderedGuidsEach; ++i)
                made[t].append(NewOrderedGUIDText());
        });
    // Joining makes the lists complete and visible to this thread before they are read.
    for (std::thread &thread : threads)
        thread.join();
    QSet<QString> seen;
    for (const QStringList &keys : made) {
        for (int i = 0; i < keys.size(); ++i) {
            ASSERT_TRUE(shape.match(keys[i]).hasMatch()) << keys[i].toStdString();
            ASSERT_TRUE(IsGUIDText(keys[i]));
            // Order is required only between neighbours of one thread; keys of different threads
            // may interleave.
            if (i > 0) {
                ASSERT_LT(keys[i - 1], keys[i]);
            }
            seen.insert(keys[i]);
        }
    }
    // One set for all threads also catches a key handed out twice by different threads.
    EXPECT_EQ(seen.size(), kOrderedGuidThreads * kOrderedGuidsEach);
    // Later than any key made before the burst.
    EXPECT_LT(made[0].last(), NewOrderedGUIDText());
}

TEST(KzUtilsGuid, IsGuidTextChecksLengthAndHyphensOnly)
{
    // A text has either 36 characters or 38 with both braces, and hyphens at the fixed places.
    const struct
    {
        const char *text;
        bool expected;
    } cases[] = {
        {"12345678-1234-1234-1234-123456789ABC", true},  {"{12345678-1234-1234-1234-123456789ABC}", true},
        {"ZZZZZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZZZZZZZZZ", true},  // digits are not checked
        {"{2345678-1234-1234-1234-123456789ABC", false}, // 36 characters with a "{"
        {"12345678-1234-1234-1234-123456789AB", false},  {"12345678_1234-1234-1234-123456789ABC", false},
        {"123456781234-1234-1234-123456789ABC-", false}, {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsGUIDText(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(KzUtilsNumbers, RoundDigitsRoundsHalfToEven)
{
    // 0.125 and 0.375 are exact in binary and so are true ties: one goes down to 0.12, the other
    // up to 0.38, each to an even last digit. A negative digit count acts like 0, so 2.5 with -1
    // gives 2.
    const struct
    {
        double value;
        int digits;
        double expected;
    } cases[] = {
        {0.125, 2, 0.12}, {0.375, 2, 0.38},        {2.5, 0, 2.0}, {3.5, 0, 4.0},    {-2.5, 0, -2.0}, {1.2345, 3, 1.234},
        {2.5, -1, 2.0},   {1234.5678, 2, 1234.57}, {0.0, 4, 0.0}, {1e15, 12, 1e15}, // a large scale does not overflow
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundDigits(c.value, c.digits), c.expected) << c.value << " " << c.digits;
}

TEST(KzUtilsNumbers, IsIntegerAcceptsExactly32BitDecimals)
{
    // Both ends of the range are included, and 2147483648 is one too many. A leading sign is
    // allowed, a decimal point is not, even in "1.0".
    const struct
    {
        const char *text;
        bool expected;
    } cases[] = {
        {"0", true},           {"-12", true},  {"+7", true}, {"2147483647", true}, {"-2147483648", true},
        {"2147483648", false}, {"1.0", false}, {"", false},  {"12a", false},       {"abc", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsInteger(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(KzUtilsNumbers, IntToBinTextEndsWithOneBlank)
{
    // No leading zeros are written: 5 gives three digits and 256 gives nine, so the width varies.
    EXPECT_EQ(IntToBinText(5), QStringLiteral("101 "));
    EXPECT_EQ(IntToBinText(0), QStringLiteral("0 "));
    EXPECT_EQ(IntToBinText(255), QStringLiteral("11111111 "));
    EXPECT_EQ(IntToBinText(256), QStringLiteral("100000000 "));
}

TEST(KzUtilsNumbers, IsBitSetTestsTheMaskedBit)
{
    // A non-zero AND is not enough: 5 & 3 is 1 and -1 & 1 is 1, yet both rows expect false.
    const struct
    {
        int value;
        int mask;
        bool expected;
    } cases[] = {
        {5, 1, true},  {5, 2, false},  {5, 4, true},  {128, 128, true}, {127, 128, false},  {255, 64, true},
        {0, 1, false}, {-1, 1, false}, {5, 3, false}, {5, 256, false},  {256 + 4, 4, true}, // above eight bits the real
                                                                                            // bit is still tested
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsBitSet(c.value, c.mask), c.expected) << c.value << " " << c.mask;
}

TEST(KzUtilsCapital, AmountToCapitalFollowsTheChineseMoneyWords)
{
    // A run of zeros is spoken once: 10005.3 has a single 零 between 万 and 伍. In 100000001 the
    // group of 万 is empty and its word disappears. 整 closes whole amounts only, and an amount
    // below one yuan has no 元. Rounding to cents can carry through, so 9.995 becomes ten yuan. A
    // sign, comma, blank or exponent returns the text "ReadError!" and does not raise.
    const struct
    {
        const char *amount;
        const char16_t *expected;
    } cases[] = {
        {"1", u"壹元整"},
        {"10.05", u"壹拾元零伍分"},
        {"10005.3", u"壹万零伍元叁角"},
        {"100000", u"壹拾万元整"},
        {"100000001", u"壹亿零壹元整"},
        {"100010000", u"壹亿零壹万元整"},
        {"1234567890", u"壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾元整"},
        {"0.5", u"伍角"},
        {".5", u"伍角"},
        {"0", u""},
        {"1000000", u"壹佰万元整"},
        {"007", u"柒元整"},
        {"1.005", u"壹元零壹分"}, // a half cent rounds away from zero
        {"0.125", u"壹角叁分"},
        {"2.994", u"贰元玖角玖分"},
        {"9.995", u"壹拾元整"},
        {"-1", u"ReadError!"},
        {"1,000", u"ReadError!"},
        {" 1", u"ReadError!"},
        {"1e5", u"ReadError!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AmountToCapital(QString::fromLatin1(c.amount)), QString::fromUtf16(c.expected)) << c.amount;
}

TEST(KzUtilsCapital, AmountToCapitalRaisesOnTextThatIsNoNumber)
{
    // These hold only digits and dots, so they do not give "ReadError!", but they form no number
    // and raise.
    for (const char *text : {"", ".", "1.2.3", ".."})
        EXPECT_THROW(AmountToCapital(QString::fromLatin1(text)), KzError) << text;
}

TEST(KzUtilsCapital, DigitsAndUnits)
{
    EXPECT_EQ(DigitToCapital(QStringLiteral("0")), QStringLiteral("零"));
    EXPECT_EQ(DigitToCapital(QStringLiteral("9")), QStringLiteral("玖"));
    // The decimal point is accepted and has no word, whereas other non-digits raise.
    EXPECT_EQ(DigitToCapital(QStringLiteral(".")), QString());
    for (const char *bad : {"a", "", "12", "-"})
        EXPECT_THROW(DigitToCapital(QString::fromLatin1(bad)), KzError) << bad;

    // Positions count from the right, starting with 1 for the cent. Position 3 is the ones digit,
    // which has no unit; the larger names then follow every four places at 7, 11, 15 and so on.
    // Outside 1 to 30 the result is empty.
    const struct
    {
        int position;
        const char16_t *unit;
    } units[] = {
        {1, u"分"},    {2, u"角"},      {3, u""},        {4, u"拾"},  {7, u"万"}, {11, u"亿"}, {15, u"万亿"},
        {19, u"亿亿"}, {23, u"万亿亿"}, {27, u"亿亿亿"}, {30, u"仟"}, {31, u""},  {0, u""},
    };
    for (const auto &u : units)
        EXPECT_EQ(MoneyUnitAt(u.position), QString::fromUtf16(u.unit)) << u.position;
}

TEST(KzUtilsTexts, SplitKeepsEmptyPiecesButNoTrailingEmptyOne)
{
    // Only one trailing empty piece is dropped: "," gives one empty piece, while empty text gives
    // none. "||" matches as a whole, so a single "|" stays in its piece, and an empty separator
    // leaves the text undivided.
    const struct
    {
        const char *separator;
        const char *text;
        QStringList expected;
    } cases[] = {
        {",", "a,,b,", {"a", "", "b"}},   {",", "a,,b", {"a", "", "b"}},    {",", "", {}},         {",", ",", {""}},
        {",", " a , b ", {" a ", " b "}}, {"||", "x||y|z||", {"x", "y|z"}}, {",", "abc", {"abc"}}, {"", "abc", {"abc"}},
    };
    for (const auto &c : cases) {
        // Earlier content must be cleared, not added to.
        QStringList list{QStringLiteral("stale")};
        SplitToStringList(QString::fromLatin1(c.separator), QString::fromLatin1(c.text), list);
        EXPECT_EQ(list, c.expected) << c.text;
        EXPECT_EQ(SplitToArray(QString::fromLatin1(c.separator), QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(KzUtilsTexts, PosTextFromFoldsCodePage1251)
{
    // Results are 1-based and 0 means not found. They count from the beginning of the text, not
    // from the start position: searching "xxABCxxabc" from 4 gives 8. A start of 0 behaves like 1.
    // The bytes B8 and A8 lie 16 apart, while E0 and C0 lie 32 apart, so one fixed offset cannot
    // fold both pairs.
    const struct
    {
        QByteArray pattern;
        QByteArray text;
        int start;
        int expected;
    } cases[] = {
        {"ABC", "xxabcxx", 1, 3}, {"abc", "xxABCxxabc", 4, 8},
        {"b", "abc", 0, 2},       {"c", "abc", 3, 3},
        {"c", "abc", 4, 0},       {"", "abc", 1, 0},
        {"abc", "", 1, 0},        {"abcd", "abc", 1, 0},
        {"z", "abc", 1, 0},       {"\xE0\xE1", "x\xC0\xC1", 1, 2}, // Cyrillic small letters match capitals
        {"\xB8", "\xA8", 1, 1},                                    // yo
        {"\xC0", "\xE0", 1, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PosTextFrom(c.pattern, c.text, c.start), c.expected)
            << c.pattern.toHex().constData() << " in " << c.text.toHex().constData();
}

TEST(KzUtilsAddresses, IsEmailAddress)
{
    // The answer concerns the trimmed text: an address wrapped in line ends is accepted, so a
    // caller that writes it to a protocol line has to trim it first.
    const struct
    {
        const char *text;
        bool expected;
    } cases[] = {
        // clang-format off
        {"a@b.cn", true}, {"  a@b.cn ", true}, {"a.b@c", true}, // the test looks at the first "." only
        {"a@.cn", false}, {"a b@c.cn", false}, {"@b.cn", false},  {"a@", false},
        {"ab.cn", false}, {".a@b.cn", false},  {"a@bcn.", false}, {"", false},
        // Control characters inside: a line break would end a protocol line.
        {"a@b.cn\r\nDATA", false}, {"a@b.c>\nRSET", false}, {"a\t@b.cn", false}, {"a@b\x7f.cn", false},
        {"a@b.cn\x01", false},
        {"\r\na@b.cn\r\n", true}, // surrounding blanks and line ends are trimmed
        // clang-format on
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsEmailAddress(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(KzUtilsAddresses, IsPublicAddress)
{
    const struct
    {
        const char *text;
        bool expected;
    } cases[] = {
        {"192.31.5.1", false},  {"172.200.1.1", false}, {"10.0.0.1", false},   {"192.168.1.1", false},
        {"169.254.3.4", false}, {"127.0.0.1", false},   {"203.0.113.5", true}, {"192.32.1.1", true},
        {"127.1.0.1", true},    {"100.1.2.3", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsPublicAddress(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(KzUtilsSecrets, ScrambleIsReversibleKeyedHexPairs)
{
    // The Chinese text takes several bytes per character, and the empty text must survive the
    // round trip as well.
    const QString texts[] = {QStringLiteral("sa"), QStringLiteral("P@ssw0rd!"), QStringLiteral("口令"), QString()};
    for (const QString &text : texts) {
        // Includes both ends of the 16-bit key range.
        for (const quint16 key : {quint16(0), quint16(1234), quint16(65535)}) {
            const QString scrambled = ScrambleText(text, key);
            // Two digits for each UTF-8 byte, not for each character: "口令" has 6 bytes and gives
            // 12 digits.
            EXPECT_EQ(scrambled.size(), text.toUtf8().size() * 2);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(scrambled).hasMatch());
            EXPECT_EQ(UnscrambleText(scrambled, key), text);
            EXPECT_EQ(UnscrambleText(scrambled.toLower(), key), text);
        }
    }
    // The literal is the plain hex of "secret", so this shows that the key really changes the
    // bytes.
    EXPECT_NE(ScrambleText(QStringLiteral("secret"), 1), QStringLiteral("736563726574"));
    EXPECT_NE(ScrambleText(QStringLiteral("secret"), 1), ScrambleText(QStringLiteral("secret"), 2));
    // A wrong key raises nothing here; it only yields a different text, so a caller cannot rely on
    // an exception to notice it.
    EXPECT_NE(UnscrambleText(ScrambleText(QStringLiteral("secret"), 1), 2), QStringLiteral("secret"));
}

TEST(KzUtilsSecrets, UnscrambleRefusesTextThatIsNotHexPairs)
{
    // "ABC" fails by its odd length; the others have an even length and fail by their characters.
    for (const char16_t *bad : {u"ABC", u"GG", u"12 4", u"口口"})
        EXPECT_THROW(UnscrambleText(QString::fromUtf16(bad), 7), KzError);
}
