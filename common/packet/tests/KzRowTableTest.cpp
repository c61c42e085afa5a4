#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include <sys/mman.h>

#include <QDateTime>
#include <QStringDecoder>

#include "common/packet/DataPacket.h"
#include "common/packet/KzRowTable.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

namespace {

QVariant money(qint64 units)
{
    return QVariant::fromValue(KzMoney::fromUnits(units));
}

// Every value comes back as it went in: the same type and the same value,
// whether the column holds it compactly or keeps it as it came.
TEST(KzRowTable, GivesBackEveryValueAsItWasPut)
{
    const QDateTime wall = kzWallClock(QDate(1949, 5, 1), QTime(0, 0)); // no local midnight in Shanghai
    const QList<QVariant> values = {
        QStringLiteral("甲公司 Ltd."),
        QStringLiteral(""),                                  // empty text, not null
        QString(QChar(0xFEFF)) + QStringLiteral("bom kept"), // a leading U+FEFF is text
        QString(QChar(0xD800)),                              // a lone surrogate: kept as it came
        QByteArray("\x00\x01\xff", 3),
        QByteArray(),
        42,
        qint64(1) << 40,
        true,
        -0.0,
        1e308,
        money(-123456789),
        wall,
        kzWallClock(QDate(1899, 12, 29), QTime(23, 0)),
        QDateTime(QDate(2010, 8, 25), QTime(9, 30)),         // local time: not a wall clock, kept
        QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC), // beyond the packet's range, kept
        QVariant::fromValue(short(7)),
        QDate(2020, 1, 2),
        kzNull(),
        QVariant(),
    };
    // One column holding all of them (its kind is taken from the first), and
    // one column per value.
    KzRowTable mixed;
    for (const QVariant &v : values)
        mixed.append({v});
    ASSERT_EQ(mixed.size(), values.size());
    for (qsizetype r = 0; r < values.size(); ++r) {
        const QVariant got = mixed.cell(r, 0);
        EXPECT_EQ(got.typeId(), values[r].typeId()) << "row " << r;
        EXPECT_EQ(got, values[r]) << "row " << r;
        KzRowTable own{{values[r]}};
        EXPECT_EQ(own.cell(0, 0).typeId(), values[r].typeId()) << "row " << r;
        EXPECT_EQ(own.cell(0, 0), values[r]) << "row " << r;
    }
    EXPECT_FALSE(mixed.cell(1, 0).toString().isNull());
    EXPECT_TRUE(kzIsNull(mixed.cell(values.size() - 2, 0)));
    EXPECT_EQ(mixed.cell(2, 0).toString().front(), QChar(0xFEFF));
}

TEST(KzRowTable, CopiesShareUntilOneChanges)
{
    KzRowTable a{{QStringLiteral("x"), 1}, {QStringLiteral("y"), 2}};
    KzRowTable b = a;
    b.append({QStringLiteral("z"), 3});
    b.removeColumn(0);
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(a.cell(1, 0), QStringLiteral("y"));
    EXPECT_EQ(b.size(), 3);
    EXPECT_EQ(b.cell(2, 0), 3);
    KzRowTable c = a;
    std::sort(c.begin(), c.end(), [](const KzRow &x, const KzRow &y) { return x.at(1).toInt() > y.at(1).toInt(); });
    EXPECT_EQ(c.cell(0, 0), QStringLiteral("y"));
    EXPECT_EQ(a.cell(0, 0), QStringLiteral("x"));
}

// Rows of different widths stay as they were given, so the writer can
// refuse them as before.
TEST(KzRowTable, KeepsRowsOfDifferentWidths)
{
    KzRowTable t{{QStringLiteral("a")}, {QStringLiteral("b"), 2}, {}};
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t.width(0), 1);
    EXPECT_EQ(t.width(1), 2);
    EXPECT_EQ(t.width(2), 0);
    EXPECT_EQ(t.row(1), (KzRow{QStringLiteral("b"), 2}));
    KzDataPacket p;
    p.fields = {{QStringLiteral("A"), KzFieldType::String, 10, false, false}};
    p.rows = t;
    EXPECT_THROW(kzEncodePacket(p), KzError);
}

// The writer takes compact cells as they are held and any other value through
// its checks, so a value that does not fit is refused with the same message.
TEST(KzRowTable, WriterChecksValuesOutsideTheirColumnsKind)
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("Small"), KzFieldType::Smallint, 0, false, false},
                {QStringLiteral("Amount"), KzFieldType::Currency, 0, false, false}};
    p.rows = {{1, money(5)}, {2, 3}};
    const KzDataPacket back = kzDecodeDataPacket(kzEncodePacket(p));
    EXPECT_EQ(back.rows.cell(1, 1), money(30000)); // whole units, as before
    p.rows.append({40000, money(1)});
    try {
        kzEncodePacket(p);
        FAIL() << "a Smallint of 40000 was written";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("无法生成数据包：第3行字段“Small”（Smallint）的值（int）不符合字段类型"));
    }
}

// The reader's UTF-8 check agrees with Qt's decoder on what is valid.
namespace {

// Whether every form of the check the processor can run (thirty-two or
// sixteen bytes at a time, by words) says `expected` of the bytes, alone and
// read in place after `before` bytes of a larger buffer.
bool utf8ChecksSay(const QByteArray &bytes, bool expected, qsizetype before = 0)
{
    const QByteArray inside = QByteArray(before, 'x') + bytes;
    const char *data = inside.constData() + before;
    bool agree = kzIsValidUtf8(bytes.constData(), bytes.size()) == expected
        && kzIsValidUtf8ByWords(bytes.constData(), bytes.size()) == expected
        && kzIsValidUtf8Within(inside.constData(), data, bytes.size()) == expected;
    for (const KzUtf8Method method : {KzUtf8Method::Words, KzUtf8Method::Vectors16, KzUtf8Method::Vectors32}) {
        if (kzHasUtf8Method(method))
            agree = agree && kzIsValidUtf8By(method, bytes.constData(), bytes.constData(), bytes.size()) == expected
                && kzIsValidUtf8By(method, inside.constData(), data, bytes.size()) == expected;
    }
    return agree;
}

} // namespace

TEST(KzRowTable, Utf8CheckAgreesWithQt)
{
    const QList<QByteArray> cases = {
        "",
        "plain ascii text of some length",
        "\xe7\x94\xb2\xe5\x85\xac\xe5\x8f\xb8",
        "\xef\xbb\xbf"
        "bom",
        "\xc2\x80",
        "\xdf\xbf",
        "\xe0\xa0\x80",
        "\xef\xbf\xbf",
        "\xef\xbf\xbe",
        "\xf0\x90\x80\x80",
        "\xf4\x8f\xbf\xbf",
        "\xc0\x80",
        "\xc1\xbf",
        "\xe0\x9f\xbf",
        "\xf0\x8f\xbf\xbf", // overlong
        "\xed\xa0\x80",
        "\xed\xbf\xbf", // surrogates
        "\xf4\x90\x80\x80",
        "\xf5\x80\x80\x80",
        "\xff",
        "\xfe", // beyond U+10FFFF
        "\x80",
        "abc\xbf",
        "\xe7\x94",
        "\xf0\x90\x80",
        "12345678\xe7\x94", // stray or cut short
        "\xe7\x94\x41",
        "abcdefgh\xc3\xa9ijklmnop",
    };
    for (const QByteArray &c : cases) {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString decoded = decoder.decode(c);
        EXPECT_TRUE(utf8ChecksSay(c, !decoder.hasError())) << c.toHex().toStdString();
    }
}

// The same over every lead byte with every second byte and the edges of the
// third, after an ASCII run long enough for the check's word-wide steps and
// cut short at each length, so each path of the check meets each boundary.
TEST(KzRowTable, Utf8CheckAgreesWithQtOnEveryLeadAndSecondByte)
{
    const QByteArray run = "sixteen+ ascii: ";
    int disagreements = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = 0; second <= 0xFF; ++second) {
            for (const uchar third : {uchar(0x41), uchar(0x80), uchar(0xBF), uchar(0xC0)}) {
                // After ASCII, and between Chinese characters (checked two
                // at a time where they can be).
                for (const QByteArray &before : {run, run + "\xe7\x94\xb2"}) {
                    for (const QByteArray &after :
                         {QByteArray("\x80tail"), QByteArray("\xe7\x94\xb2\xe5\x85\xactail")}) {
                        QByteArray c = before;
                        c.append(char(lead)).append(char(second)).append(char(third)).append(after);
                        for (const qsizetype cut :
                             {before.size() + 1, before.size() + 2, before.size() + 3, c.size()}) {
                            const QByteArray bytes = c.left(cut);
                            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                            const QString decoded = decoder.decode(bytes);
                            if (!utf8ChecksSay(bytes, !decoder.hasError()) && ++disagreements < 10)
                                ADD_FAILURE() << bytes.toHex().toStdString();
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(disagreements, 0);
}

// Each lead byte with every second byte and a third and fourth at each
// place around the sixteen- and thirty-two-byte steps of the check (a
// character split over two steps or two halves of a step, cut short at a
// step's end, ending the text inside a buffer).
TEST(KzRowTable, Utf8CheckAgreesWithQtAcrossItsSteps)
{
    int disagreements = 0;
    for (const qsizetype at : {0, 1, 12, 13, 14, 15, 16, 17, 29, 30, 31, 32, 33, 45, 46, 47, 61, 62, 63, 64}) {
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            for (int second = 0x00; second <= 0xFF; second += (second >= 0x78 && second <= 0xC8) ? 1 : 8) {
                for (const QByteArray &rest : {QByteArray("\x80\x80"), QByteArray("\xbf\x41"), QByteArray("\x90")}) {
                    QByteArray c(at, 'a');
                    c.append(char(lead)).append(char(second)).append(rest);
                    for (const qsizetype cut : {at + 1, at + 2, c.size(), c.size() + 1}) {
                        const QByteArray bytes = cut > c.size() ? c + "tail" : c.left(cut);
                        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                        const QString decoded = decoder.decode(bytes);
                        // Also inside a larger buffer: the last bytes read in
                        // place, with the buffer's bytes before them.
                        if (!utf8ChecksSay(bytes, !decoder.hasError(), 32) && ++disagreements < 10)
                            ADD_FAILURE() << bytes.toHex().toStdString();
                    }
                }
            }
        }
    }
    EXPECT_EQ(disagreements, 0);
}

// Runs of ASCII are passed over without the look-ups, but not what ends just
// before them: a character whole, cut short, stray or not allowed, at each
// place of a text of ASCII and followed by more of it (none, a little, and
// enough to pass over whole), so that it ends at each place of a step.
TEST(KzRowTable, Utf8CheckAgreesWithQtAroundAsciiRuns)
{
    const QList<QByteArray> characters = {// whole
                                          "\xc3\xa9", "\xe7\x94\xb2", "\xf0\x9f\x98\x80",
                                          // cut short
                                          "\xc3", "\xe7", "\xe7\x94", "\xf0", "\xf0\x9f", "\xf0\x9f\x98",
                                          // stray, never in UTF-8, a surrogate, overlong
                                          "\x80", "\xbf\xbf", "\xff", "\xed\xa0\x80", "\xe0\x80\x80"};
    int disagreements = 0;
    for (qsizetype at = 0; at < 200; ++at) {
        for (const QByteArray &character : characters) {
            for (const qsizetype after : {0, 1, 63, 64, 65, 130}) {
                const QByteArray bytes = QByteArray(at, 'a') + character + QByteArray(after, 'z');
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString decoded = decoder.decode(bytes);
                if (!utf8ChecksSay(bytes, !decoder.hasError(), 32) && ++disagreements < 10)
                    ADD_FAILURE() << at << ": " << bytes.toHex().toStdString();
            }
        }
    }
    EXPECT_EQ(disagreements, 0);
}

// The check reads only the bytes it is given, also when they end right after
// a whole number of word-wide steps.
TEST(KzRowTable, Utf8CheckStopsAtTheEndOfItsBytes)
{
    for (const qsizetype n : {1, 7, 8, 9, 15, 16, 17, 24, 32, 128}) {
        const QByteArray bytes = QByteArray(n, 'm') + "\xff";
        EXPECT_TRUE(utf8ChecksSay(bytes.left(n), true)) << n;
        EXPECT_TRUE(kzIsValidUtf8(bytes.constData(), n)) << n;
        EXPECT_FALSE(kzIsValidUtf8(bytes.constData(), n + 1)) << n;
    }
}

// A packet read into columns and written again gives the same bytes, also
// through a table made anew from the rows read (as a dataset's data() does).
TEST(KzRowTable, DecodedTablesWriteTheSameBytes)
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("Name"), KzFieldType::String, 20, false, false},
                {QStringLiteral("Memo"), KzFieldType::Memo, 0, false, false},
                {QStringLiteral("N"), KzFieldType::Smallint, 0, false, false},
                {QStringLiteral("Big"), KzFieldType::Largeint, 0, false, false},
                {QStringLiteral("Ok"), KzFieldType::Boolean, 0, false, false},
                {QStringLiteral("F"), KzFieldType::Float, 0, false, false},
                {QStringLiteral("M"), KzFieldType::Currency, 0, false, false},
                {QStringLiteral("D"), KzFieldType::Date, 0, false, false},
                {QStringLiteral("B"), KzFieldType::Blob, 0, false, false}};
    for (int i = 0; i < 300; ++i) {
        KzRow row;
        for (int f = 0; f < p.fields.size(); ++f) {
            if ((i + f) % 7 == 0) {
                row.append(QVariant());
                continue;
            }
            switch (f) {
            case 0: row.append(QString(i % 13, QChar(u'客'))); break;
            case 1: row.append(QStringLiteral("memo %1").arg(i)); break;
            case 2: row.append(i - 150); break;
            case 3: row.append(qint64(i) << 33); break;
            case 4: row.append(i % 2 == 0); break;
            case 5: row.append(i / 7.0); break;
            case 6: row.append(money(i * 1234)); break;
            case 7: row.append(kzWallClock(QDate(1900 + i, 1 + i % 12, 1), QTime(0, 0))); break;
            default: row.append(QByteArray(i % 5, char(i))); break;
            }
        }
        p.rows.append(row);
    }
    const QByteArray bytes = kzEncodePacket(p);
    const KzDataPacket back = kzDecodeDataPacket(bytes);
    EXPECT_EQ(kzEncodePacket(back), bytes);
    KzDataPacket copied;
    copied.fields = back.fields;
    for (qsizetype r = 0; r < back.rows.size(); ++r)
        copied.rows.appendFrom(back.rows, r);
    EXPECT_EQ(kzEncodePacket(copied), bytes);
    EXPECT_EQ(copied.rows, p.rows);
}

// A producer's text columns hold repeated texts once while that pays and go
// back to plain texts when it does not: either way every cell reads back as a
// table filled row by row holds it (nulls, empty texts, long texts, texts the
// column kept as they came), and so do tables made from it by edits.
TEST(KzRowTable, TextsHeldOnceReadBackAsPlainOnes)
{
    const QList<KzFieldType> types = {KzFieldType::String,  KzFieldType::Memo,     KzFieldType::String,
                                      KzFieldType::Blob,    KzFieldType::Currency, KzFieldType::Integer,
                                      KzFieldType::DateTime};
    const QString longText = QString(3000, QChar(u'长')) + QStringLiteral("end");
    const auto value = [&](int r, int f) -> QVariant {
        if ((r + f) % 11 == 0)
            return QVariant();
        switch (f) {
        case 0: // few distinct values: stays shared
            return r % 17 == 0 ? QStringLiteral("") : QStringLiteral("城市%1").arg(r % 40);
        case 1: // mostly distinct, some long: goes back to plain texts
            return r % 50 == 0 ? longText + QString::number(r) : QStringLiteral("备注 %1").arg(r);
        case 2: // repeated, with a lone surrogate kept as it came
            return r % 997 == 0 ? QVariant(QString(QChar(0xD800))) : QVariant(QStringLiteral("类型%1").arg(r % 3000));
        case 3: return QByteArray(r % 7, char(r));
        case 4: return money(qint64(r) * 12345 - 77);
        case 5: return r;
        default: return kzWallClock(QDate(2000, 1, 1).addDays(r % 3000), QTime(8, 30));
        }
    };
    constexpr int kRows = 20000;
    KzRowTable plain, filled;
    filled.beginColumns(types);
    for (int r = 0; r < kRows; ++r) {
        KzRow row;
        for (int f = 0; f < types.size(); ++f) {
            const QVariant v = value(r, f);
            row.append(v);
            const QByteArray utf8 = v.toString().toUtf8();
            if (!v.isValid())
                filled.fill(f).appendNull();
            else if (v.typeId() == QMetaType::QString && !v.toString().contains(QChar(0xD800)))
                ASSERT_TRUE(filled.fill(f).appendIfUtf8(utf8.constData(), utf8.size()));
            else
                filled.fill(f).appendVariant(v);
        }
        plain.append(row);
        filled.endRow();
    }
    filled.squeeze();
    ASSERT_TRUE(filled.column(0)->sharing);
    EXPECT_LT(filled.column(0)->entryCount(), 100); // the empty text and the 40 cities, each about once
    EXPECT_FALSE(filled.column(1)->sharing);
    EXPECT_FALSE(filled.column(3)->sharing); // bytes are never shared
    EXPECT_EQ(filled, plain);
    EXPECT_EQ(filled.cell(50, 1), QVariant(longText + QStringLiteral("50")));
    EXPECT_EQ(filled.cell(17, 0), QVariant(QStringLiteral("")));
    EXPECT_EQ(filled.cell(997, 2).toString(), QString(QChar(0xD800)));
    EXPECT_TRUE(kzIsNull(filled.cell(11, 0)));

    KzDataPacket packet;
    for (int f = 0; f < types.size(); ++f)
        packet.fields.append(
            {QStringLiteral("F%1").arg(f), types[f], types[f] == KzFieldType::String ? 200 : 0, false, false});
    packet.rows = filled;
    KzDataPacket plainPacket = packet;
    plainPacket.rows = plain;
    const QByteArray bytes = kzEncodePacket(plainPacket);
    EXPECT_EQ(kzEncodePacket(packet), bytes);
    const KzDataPacket decoded = kzDecodeDataPacket(bytes); // the reader fills shared columns too
    EXPECT_TRUE(decoded.rows.column(0)->sharing);
    EXPECT_EQ(kzEncodePacket(decoded), bytes);

    // Edits: every other row copied into a fresh table (as a dataset gives
    // its rows back), rows appended to a copy, a column replaced, one removed.
    KzRowTable copied, plainCopied;
    copied.beginColumns(types);
    for (int r = 0; r < kRows; r += 2) {
        copied.appendFrom(filled, r);
        plainCopied.append(plain.row(r));
    }
    copied.squeeze();
    EXPECT_EQ(copied, plainCopied);
    KzRowTable grown = filled;
    KzRow extra;
    for (int f = 0; f < types.size(); ++f)
        extra.append(value(3, f));
    extra[0] = QStringLiteral("城市5");
    grown.append(extra);
    grown.append({QStringLiteral("新城市"), QStringLiteral(""), QVariant(), QByteArray("x"), money(1), 1, QVariant()});
    ASSERT_EQ(grown.size(), kRows + 2);
    EXPECT_EQ(grown.cell(kRows, 0), QVariant(QStringLiteral("城市5")));
    EXPECT_EQ(grown.cell(kRows + 1, 0), QVariant(QStringLiteral("新城市")));
    EXPECT_EQ(grown.cell(kRows + 1, 1), QVariant(QStringLiteral("")));
    EXPECT_EQ(filled, plain); // the copy changed alone
    QList<QVariant> replaced;
    for (int r = 0; r < kRows; ++r)
        replaced.append(QStringLiteral("换%1").arg(r % 5));
    grown.replaceColumn(2, replaced);
    grown.removeColumn(1);
    EXPECT_EQ(grown.cell(kRows - 1, 1), QVariant(QStringLiteral("换%1").arg((kRows - 1) % 5)));
    EXPECT_EQ(grown.cell(123, 0), plain.cell(123, 0));
    EXPECT_EQ(grown.cell(kRows - 1, 0), plain.cell(kRows - 1, 0));
}

// Whether a text column holds its texts once is first weighed at a few
// thousand rows; an early look at a thousand gives up on columns whose texts
// saved nothing so far. Texts drawn from so many values that they save
// little at first but pay by the first weighing must pass the early look.
TEST(KzRowTable, ATextColumnHoldsItsTextsOnceWhereThatPays)
{
    struct Case
    {
        const char *name;
        int values; // drawn at random from this many; 0: every text distinct
        int rows;
        bool sharing;
    };
    const Case cases[] = {
        {"keys, after the early look", 0, 1024, false},
        {"40 cities, after the early look", 40, 1024, true},
        {"2000 addresses, after the early look", 2000, 1024, true},
        {"2000 addresses, weighed", 2000, 4096, true},
        {"3000 addresses, weighed", 3000, 4096, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KzRowTable table;
        table.beginColumns({KzFieldType::String});
        std::mt19937 draw(7);
        for (int r = 0; r < c.rows; ++r) {
            const int value = c.values == 0 ? r : int(draw() % unsigned(c.values));
            const QByteArray text = QStringLiteral("上海市浦东新区张江路%1号").arg(value).toUtf8();
            ASSERT_TRUE(table.fill(0).appendIfUtf8(text.constData(), text.size()));
            table.endRow();
        }
        EXPECT_EQ(table.column(0)->sharing, c.sharing);
        EXPECT_EQ(table.cell(c.rows - 1, 0).toString().left(10), QStringLiteral("上海市浦东新区张江路"));
    }
}

// A text the reader is given that is not UTF-8 is refused, shared column or not.
TEST(KzRowTable, TextsThatAreNotUtf8AreRefused)
{
    for (const bool shared : {true, false}) {
        KzRowTable table;
        if (shared)
            table.beginColumns({KzFieldType::String});
        else
            table.append({QStringLiteral("a")});
        KzRowColumn &column = table.fill(0);
        const QByteArray good = QStringLiteral("客户").toUtf8();
        EXPECT_TRUE(column.appendIfUtf8(good.constData(), good.size()));
        EXPECT_FALSE(column.appendIfUtf8("\xE5\xAE", 2)) << shared; // cut short
        EXPECT_FALSE(column.appendIfUtf8("\xC0\x80", 2)) << shared; // overlong
        EXPECT_TRUE(column.appendIfUtf8(good.constData(), good.size()));
        EXPECT_EQ(column.count, shared ? 2 : 3);
        EXPECT_EQ(column.value(column.count - 1), QVariant(QStringLiteral("客户")));
    }
}

// The pages kept after large buffers go back to the system when asked: no
// longer mapped, no longer counted; a large buffer after that works on fresh
// ones.
TEST(KzRowTable, KeptPagesGoBackToTheSystem)
{
    constexpr qsizetype kBig = 3 * 1024 * 1024;
    kzGiveBackKeptPages();
    const char *kept = nullptr;
    {
        KzRawBuffer buffer;
        std::memset(buffer.grow(kBig), 0xA5, size_t(kBig));
        kept = buffer.data();
    }
    const auto mapped = [](const char *at) {
        unsigned char resident = 0;
        return mincore(const_cast<char *>(at), 4096, &resident) == 0;
    };
    EXPECT_GE(kzKeptPageBytes(), kBig);
    EXPECT_TRUE(mapped(kept));

    EXPECT_GE(kzGiveBackKeptPages(), kBig);
    EXPECT_EQ(kzKeptPageBytes(), 0);
    EXPECT_FALSE(mapped(kept));
    EXPECT_EQ(kzGiveBackKeptPages(), 0);

    KzRawBuffer again;
    std::memset(again.grow(kBig), 0x5A, size_t(kBig));
    EXPECT_EQ(*again.at(kBig - 1), 0x5A);
}

// Large buffers take pages other buffers let go of, with whatever those
// held: what a buffer counts as zero (resize, a column's earlier null cells)
// must be zero, and values must not show through from an earlier table.
TEST(KzRowTable, BuffersOnKeptPagesStartClean)
{
    constexpr qsizetype kBig = 3 * 1024 * 1024;
    for (int round = 0; round < 3; ++round) {
        {
            KzRawBuffer dirty;
            std::memset(dirty.grow(kBig), 0xA5, size_t(kBig));
            KzRawBuffer grown;
            for (qsizetype i = 0; i < kBig / 4096; ++i)
                std::memset(grown.grow(4096), 0x5A, 4096);
        }
        KzRawBuffer zeros;
        zeros.resize(kBig / (round + 1));
        const QByteArray expected(zeros.size(), '\0');
        ASSERT_EQ(QByteArrayView(zeros.data(), zeros.size()), QByteArrayView(expected)) << "round " << round;
    }

    // A table read again after a larger one was freed reads its own values.
    const auto makeTable = [](int rows, const QString &text) {
        KzRowTable table;
        table.beginColumns({KzFieldType::String, KzFieldType::Integer, KzFieldType::Memo});
        for (int r = 0; r < rows; ++r) {
            table.fill(0).appendUtf8(text.toUtf8().constData(), text.toUtf8().size());
            if (r % 3 == 0)
                table.fill(1).appendNull();
            else
                table.fill(1).appendFixed<qint32>(r);
            table.fill(2).appendNull();
            table.endRow();
        }
        return table;
    };
    {
        const KzRowTable big = makeTable(200000, QStringLiteral("旧的客户名称"));
    }
    const KzRowTable small = makeTable(50000, QStringLiteral("新"));
    for (int r : {0, 1, 2, 49999}) {
        EXPECT_EQ(small.cell(r, 0), QVariant(QStringLiteral("新")));
        EXPECT_EQ(kzIsNull(small.cell(r, 1)), r % 3 == 0);
        if (r % 3 != 0) {
            EXPECT_EQ(small.cell(r, 1), QVariant(r));
        }
        EXPECT_TRUE(kzIsNull(small.cell(r, 2)));
    }
}

// A column that grows without knowing how far is a chain of pieces; one whose
// room was set aside is one block. Both read back the same values, for every
// kind of column, with texts of every length: runs longer than a segment,
// runs that begin a new piece, empty texts right after them, texts kept as
// they came, and columns holding repeated texts once.
TEST(KzRowTable, ChainedColumnsReadBackAsOneBlock)
{
    const QList<KzFieldType> types = {KzFieldType::String,   KzFieldType::Memo,    KzFieldType::String,
                                      KzFieldType::Blob,     KzFieldType::Integer, KzFieldType::Largeint,
                                      KzFieldType::Boolean,  KzFieldType::Float,   KzFieldType::Currency,
                                      KzFieldType::DateTime, KzFieldType::Date};
    // Past one segment in every fixed-width column, the Booleans' too.
    constexpr int kRows = 270000;
    const QString huge = QString(120000, QChar(u'长')); // 360,000 bytes: longer than a segment
    const auto value = [&](int r, int f) -> QVariant {
        if ((r + f) % 13 == 0)
            return QVariant();
        switch (f) {
        case 0: return QStringLiteral("客户名称") + QString::number(r); // distinct: goes back to plain texts
        case 1:
            if (r % 100000 == 5)
                return huge + QString::number(r);
            if (r % 9 == 0)
                return QStringLiteral("");
            return r % 1000 == 1 ? QVariant(QString(QChar(0xD800)))
                                 : QVariant(QStringLiteral("备注") + QString::number(r));
        case 2: // few distinct values: stays shared, with the odd long one
            return r % 50000 == 20007 ? huge : QStringLiteral("城市") + QString::number(r % 40);
        case 3: return QByteArray(r % 23, char(r));
        case 4: return r;
        case 5: return qint64(r) << 33;
        case 6: return r % 3 == 0;
        case 7: return r * 0.5;
        case 8: return money(qint64(r) * 12345 - 77);
        case 9: return kzWallClock(QDate(2000, 1, 1).addDays(r % 3000), QTime(8, 30));
        default:
            return r % 5 == 0 ? QVariant(QDateTime(QDate(2010, 8, 25), QTime(9, 30))) // kept as it came
                              : QVariant(kzWallClock(QDate(2020, 1, 1).addDays(r % 100), QTime(0, 0)));
        }
    };
    const auto fill = [&](KzRowTable &table) {
        for (int r = 0; r < kRows; ++r) {
            for (int f = 0; f < types.size(); ++f) {
                const QVariant v = value(r, f);
                KzRowColumn &column = table.fill(f);
                if (!v.isValid()) {
                    column.appendNull();
                } else if (v.typeId() == QMetaType::QString && !v.toString().contains(QChar(0xD800)) && r % 7 != 0) {
                    const QByteArray utf8 = v.toString().toUtf8();
                    ASSERT_TRUE(column.appendIfUtf8(utf8.constData(), utf8.size()));
                } else if (f == 4) {
                    column.appendFixed<qint32>(v.toInt());
                } else {
                    column.appendVariant(v); // texts through their QString every seventh row
                }
            }
            table.endRow();
        }
    };

    KzRowTable single, chained;
    single.beginColumns(types, kRows);
    for (int f = 0; f < types.size(); ++f) {
        KzRowColumn &column = single.columnsForFilling()[f];
        column.heap.reserve(kRows * 48 + 6 * huge.size() * 3);
        column.nulls.reserve(kRows / 8 + 1);
        column.entryEnds.reserve(4 * (kRows + 1));
    }
    fill(single);
    chained.beginColumns(types);
    fill(chained);
    ASSERT_EQ(chained.size(), kRows);

    // A buffer that grows past a segment chains, unless pages kept from
    // an earlier large buffer gave it room enough at once.
    qsizetype chains = 0;
    for (int f = 0; f < types.size(); ++f) {
        const KzRowColumn &one = *single.column(f), &many = *chained.column(f);
        EXPECT_FALSE(one.fixed.isChained() || one.nulls.isChained()) << f;
        EXPECT_EQ(one.sharing, many.sharing) << f;
        chains += many.fixed.isChained() + many.heap.isChained() + many.nulls.isChained() + many.entryEnds.isChained();
    }
    EXPECT_TRUE(chained.column(2)->sharing);
    EXPECT_GE(chains, 3);

    const auto sameCells = [&](const KzRowTable &a, const KzRowTable &b) {
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype r = 0; r < a.size(); ++r)
            for (int f = 0; f < types.size(); ++f) {
                const QVariant x = a.cell(r, f), y = b.cell(r, f);
                ASSERT_EQ(x.typeId(), y.typeId()) << r << "," << f;
                ASSERT_EQ(x, y) << r << "," << f;
            }
    };
    sameCells(chained, single);
    EXPECT_EQ(chained.cell(100005, 1), QVariant(huge + QStringLiteral("100005")));
    EXPECT_EQ(chained.cell(70007, 2), QVariant(huge));
    EXPECT_EQ(chained.cell(9, 1), QVariant(QStringLiteral("")));

    KzDataPacket packet;
    for (int f = 0; f < types.size(); ++f)
        packet.fields.append({QStringLiteral("F%1").arg(f), types[f], 0, false, false});
    packet.rows = single;
    const QByteArray bytes = kzEncodePacket(packet);
    packet.rows = chained;
    EXPECT_EQ(kzEncodePacket(packet), bytes);

    // A copy made on change keeps the chain's offsets; given-back room and
    // copies row by row read the same.
    KzRowTable copy = chained;
    copy.append(single.row(5));
    EXPECT_EQ(copy.size(), kRows + 1);
    EXPECT_EQ(copy.row(kRows), single.row(5));
    chained.squeeze();
    single.squeeze();
    packet.rows = chained;
    EXPECT_EQ(kzEncodePacket(packet), bytes);
    KzRowTable picked, pickedSingle;
    picked.beginColumns(types);
    for (int r = 0; r < kRows; r += 3) {
        picked.appendFrom(chained, r);
        pickedSingle.append(single.row(r));
    }
    EXPECT_EQ(picked, pickedSingle);
    EXPECT_EQ(kzEncodePacket(kzDecodeDataPacket(bytes)), bytes);
}

// Runs of any length read back from a chain where span() finds them, and
// room filled with resize() follows on without a gap.
TEST(KzRowTable, ChainedBufferRunsAndDenseGrowth)
{
    KzRawBuffer buffer, dense;
    std::vector<std::pair<qsizetype, QByteArray>> runs; // end offset, bytes
    quint32 seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        qsizetype n = (seed >> 8) % 900;
        if (i % 500 == 499)
            n = 3 * KzRawBuffer::kSegment / 2 + i; // longer than a segment
        if (i % 37 == 0)
            n = 0;
        const QByteArray bytes(n, char('a' + i % 26));
        if (n > 0)
            std::memcpy(buffer.grow(n), bytes.constData(), size_t(n));
        runs.emplace_back(buffer.size(), bytes);
        const qsizetype denseEnd = dense.size();
        dense.resize(denseEnd + n);
        for (qsizetype k = 0; k < n; k += 97) {
            ASSERT_EQ(*dense.at(denseEnd + k), '\0');
            *dense.at(denseEnd + k) = char('a' + i % 26);
        }
    }
    ASSERT_TRUE(buffer.isChained());
    ASSERT_TRUE(dense.isChained());
    qsizetype from = 0, denseFrom = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        ASSERT_EQ(buffer.span(from, runs[i].first), QByteArrayView(runs[i].second)) << i;
        from = runs[i].first;
        for (qsizetype k = 0; k < runs[i].second.size(); k += 97)
            ASSERT_EQ(*dense.at(denseFrom + k), runs[i].second.at(k)) << i;
        denseFrom += runs[i].second.size();
    }
    EXPECT_EQ(dense.size(), denseFrom);
    const KzRawBuffer copy = buffer;
    EXPECT_EQ(copy.span(runs[runs.size() - 2].first, runs.back().first), QByteArrayView(runs.back().second));
}

// Texts and bytes keep their end offsets in two bytes within blocks of rows
// until a block's bytes reach 64 KB; from then on the column holds them
// whole. Every cell reads back the same on both sides of that change,
// wherever in a block it comes, through every way a column is filled, and
// the column's copies, squeezed tables and packets agree.
TEST(KzRowTable, EndOffsetsReadBackAcrossBlocksAndWidening)
{
    constexpr qsizetype kBlock = KzRowColumn::kEndBlock;
    struct Case
    {
        const char *name;
        KzFieldType type;
        qsizetype longRow;  // the row whose value takes its block to 64 KB or more; -1: none
        qsizetype longSize; // its bytes
        bool widens;
    };
    const Case cases[] = {
        {"short texts stay narrow", KzFieldType::String, -1, 0, false},
        {"a long text mid-block", KzFieldType::Memo, 18 * kBlock + 5, 70000, true},
        {"a long text first in its block", KzFieldType::Memo, 18 * kBlock, 70000, true},
        {"a long text last in its block", KzFieldType::Memo, 18 * kBlock - 1, 70000, true},
        {"a file in the first row", KzFieldType::Blob, 0, 200000, true},
        {"a file mid-column", KzFieldType::Blob, 19 * kBlock + 7, 100000, true},
    };
    constexpr qsizetype kRows = 24 * kBlock + 31; // past the first look at holding texts once
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool text = c.type != KzFieldType::Blob;
        const qsizetype edgeRow = c.longRow >= 0 ? c.longRow : kRows;
        const auto value = [&](qsizetype r) -> QVariant {
            if (r % 13 == 4)
                return QVariant();
            if (r == edgeRow)
                return text ? QVariant(QString::fromLatin1(QByteArray(c.longSize, 'm')))
                            : QVariant(QByteArray(c.longSize, char(r)));
            if (text)
                return r % 17 == 0 ? QVariant(QStringLiteral("")) : QVariant(QStringLiteral("客户%1").arg(r));
            return QByteArray(r % 9, char(r));
        };
        KzRowTable plain, byBytes, byVariant;
        byBytes.beginColumns({c.type, KzFieldType::Integer});
        for (qsizetype r = 0; r < kRows; ++r) {
            const QVariant v = value(r);
            plain.append({v, int(r)});
            byVariant.append({v, int(r)});
            KzRowColumn &column = byBytes.fill(0);
            if (!v.isValid()) {
                column.appendNull();
            } else if (text) {
                const QByteArray utf8 = v.toString().toUtf8();
                ASSERT_TRUE(column.appendIfUtf8(utf8.constData(), utf8.size()));
            } else {
                const QByteArray bytes = v.toByteArray();
                column.appendBytes(bytes.constData(), bytes.size());
            }
            byBytes.fill(1).appendFixed<qint32>(qint32(r));
            byBytes.endRow();
        }
        // The texts are all distinct: the column went back to plain texts.
        ASSERT_FALSE(byBytes.column(0)->sharing);
        EXPECT_EQ(byBytes.column(0)->wideEnds, c.widens);
        EXPECT_EQ(byVariant.column(0)->wideEnds, c.widens);
        for (qsizetype r = 0; r < kRows; ++r) {
            const QVariant want = value(r);
            ASSERT_EQ(byBytes.cell(r, 0), want) << r;
            ASSERT_EQ(byVariant.cell(r, 0), want) << r;
        }
        EXPECT_EQ(byBytes, plain);

        KzRowTable copied;
        copied.beginColumns({c.type, KzFieldType::Integer});
        for (qsizetype r = 0; r < kRows; ++r)
            copied.appendFrom(byBytes, r);
        byBytes.squeeze();
        copied.squeeze();
        EXPECT_EQ(copied, plain);
        EXPECT_EQ(byBytes, plain);

        KzDataPacket packet;
        packet.fields = {{QStringLiteral("F0"), c.type, 0, false, false},
                         {QStringLiteral("F1"), KzFieldType::Integer, 0, false, false}};
        packet.rows = byBytes;
        const QByteArray bytes = kzEncodePacket(packet);
        const KzDataPacket decoded = kzDecodeDataPacket(bytes);
        EXPECT_EQ(decoded.rows, plain);
        EXPECT_EQ(kzEncodePacket(decoded), bytes);
    }
}

// Bytes appended after any change to a buffer (a copy, a move, room set
// aside, given back, cut short, emptied) land where the buffer reads them,
// in a small block, a mapped one and a chain of pieces alike.
TEST(KzRawBuffer, GrowsOnAfterEveryChange)
{
    struct Run
    {
        qsizetype from, to, n; // a run that began the next piece spans a rest left unused
        char fill;
    };
    const auto append = [](KzRawBuffer &buffer, std::vector<Run> &runs, qsizetype n, char fill) {
        for (qsizetype done = 0; done < n;) {
            const qsizetype run = std::min<qsizetype>(n - done, 1 + (done % 13));
            const qsizetype from = buffer.size();
            std::memset(buffer.grow(run), fill, size_t(run));
            runs.push_back({from, buffer.size(), run, fill});
            done += run;
        }
    };
    // Every run reads back, and the bytes held are the runs' own (the rests
    // of pieces left unused not counted).
    const auto same = [](const KzRawBuffer &buffer, const std::vector<Run> &runs) {
        qsizetype held = 0;
        for (size_t i = 0; i < runs.size(); i += 7) {
            const Run &r = runs[i];
            ASSERT_EQ(buffer.span(r.from, r.to), QByteArrayView(QByteArray(r.n, r.fill))) << i;
        }
        for (const Run &r : runs)
            held += r.n;
        EXPECT_EQ(buffer.bytesHeld(), held);
    };
    using Change = std::function<void(KzRawBuffer &, std::vector<Run> &)>;
    const std::pair<const char *, Change> changes[] = {
        {"copied",
         [](KzRawBuffer &b, std::vector<Run> &) {
             const KzRawBuffer copy(b);
             b.clear();
             b = copy;
         }},
        {"moved",
         [](KzRawBuffer &b, std::vector<Run> &) {
             KzRawBuffer moved(std::move(b));
             b = std::move(moved);
         }},
        {"room set aside", [](KzRawBuffer &b, std::vector<Run> &) { b.reserve(b.size() + 3 * KzRawBuffer::kSegment); }},
        {"room given back", [](KzRawBuffer &b, std::vector<Run> &) { b.shrink(); }},
        {"cut short",
         [](KzRawBuffer &b, std::vector<Run> &runs) {
             // Back to the end of a run halfway.
             runs.resize(runs.size() / 2);
             b.resize(runs.empty() ? 0 : runs.back().to);
         }},
        {"emptied",
         [](KzRawBuffer &b, std::vector<Run> &runs) {
             b.clear();
             runs.clear();
         }},
    };
    for (const qsizetype size : {qsizetype(100), qsizetype(300 * 1024), qsizetype(3 * 1024 * 1024)}) {
        for (const auto &[name, change] : changes) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(size));
            KzRawBuffer buffer;
            std::vector<Run> runs;
            append(buffer, runs, size, 'a');
            change(buffer, runs);
            same(buffer, runs);
            append(buffer, runs, size + 7, 'b');
            same(buffer, runs);
        }
    }
}

} // namespace
