/*
 * Checks helpers of the client that work on their arguments alone, so no database or server is
 * started. The period tests pass the day in, which keeps them free of the real clock. The phone
 * and chat tests feed multi-line field text, with stray blanks and line ends, and compare the
 * finished text or links.
 */
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "client/core/DM_Client.h"
#include "client/core/KzClientPeriods.h"

TEST(Periods, EachIndexGivesItsFirstAndLastDay)
{
    struct Case
    {
        QDate d;
        int index;
        QDate start, end;
    };
    // From this Wednesday, index 4 gives Monday 9 to Sunday 15 March and index 5 the week from
    // Monday 16; weeks start on Monday, so Sunday 22 still belongs to the latter.
    const QDate wed(2026, 3, 18); // a Wednesday
    const Case cases[] = {
        {QDate(2026, 3, 15), 0, QDate(2025, 1, 1), QDate(2025, 12, 31)},
        {QDate(2026, 3, 15), 1, QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {QDate(2026, 3, 31), 2, QDate(2026, 2, 1), QDate(2026, 2, 28)},
        {QDate(2026, 1, 10), 2, QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {QDate(2024, 2, 10), 3, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {wed, 4, QDate(2026, 3, 9), QDate(2026, 3, 15)},
        {wed, 5, QDate(2026, 3, 16), QDate(2026, 3, 22)},
        {QDate(2026, 3, 22), 5, QDate(2026, 3, 16), QDate(2026, 3, 22)}, // a Sunday
        {QDate(2026, 3, 1), 6, QDate(2026, 2, 28), QDate(2026, 2, 28)},
        {wed, 7, wed, wed},
    };
    for (const Case &c : cases) {
        QDate start, end;
        ASSERT_TRUE(KzClientPeriods::range(c.index, c.d, start, end)) << c.index;
        EXPECT_EQ(start, c.start) << c.index << " " << c.d.toString().toStdString();
        EXPECT_EQ(end, c.end) << c.index << " " << c.d.toString().toStdString();
    }
}

// The two dates are passed by reference and must keep their old values when range() returns false,
// because a caller may go on using them.
TEST(Periods, AnUnknownIndexChangesNothing)
{
    QDate start(2000, 1, 1), end(2000, 1, 2);
    EXPECT_FALSE(KzClientPeriods::range(8, QDate(2026, 3, 18), start, end));
    EXPECT_FALSE(KzClientPeriods::range(-1, QDate(2026, 3, 18), start, end));
    EXPECT_EQ(start, QDate(2000, 1, 1));
    EXPECT_EQ(end, QDate(2000, 1, 2));
}

TEST(Periods, NamesComeInPickerOrder)
{
    EXPECT_EQ(KzClientPeriods::names(), QStringList({"去年", "今年", "上月", "本月", "上周", "本周", "昨天", "今天"}));
}

// Line ends become commas, blanks around a number go and empty lines vanish. A mobile field of
// blanks and a line end therefore adds no comma after 020-1.
TEST(ContactPhone, JoinsTheNormalisedPhonesWithoutAStrayComma)
{
    struct Case
    {
        QString work, mobile, text;
    };
    const Case cases[] = {
        {" 020-1 \r\n  020-2  ", "", "020-1,020-2"},
        {"020-1", "139", "020-1,139"},
        {"", "139\n\n138", "139,138"},
        {"020-1", " \r\n ", "020-1"},
        {" ", "", ""},
        {"", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDM_ClientForm::ContactPhone(c.work, c.mobile), c.text) << c.work.toStdString();
}

// The line "friend" is no number and gives no link, so three lines make two links; " 678 " is
// trimmed first.
TEST(ChatLinks, QQOpensOneChatPerNumberLine)
{
    const QList<QUrl> links = TDM_ClientForm::QQLinks(QStringLiteral("12345\r\nfriend\n 678 \n"));
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].scheme(), QStringLiteral("http"));
    const QUrlQuery q(links[0]);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("uin")), QStringLiteral("12345"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("Site"), QUrl::FullyDecoded), QStringLiteral("曦榕科技"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("Menu")), QStringLiteral("yes"));
    EXPECT_EQ(QUrlQuery(links[1]).queryItemValue(QStringLiteral("uin")), QStringLiteral("678"));
}

// The middle line holds no address and is dropped. In the third, & and = come out as %26 and %3D
// and stay inside the contact value.
TEST(ChatLinks, MsnOpensOnlyMailAddressesEncoded)
{
    const QList<QUrl> links =
        TDM_ClientForm::MSNLinks(QStringLiteral("a.b@example.com\nnot an address\nx@y.cn&evil=1\nc+d@example.org"));
    QStringList texts;
    for (const QUrl &u : links) {
        EXPECT_EQ(u.scheme(), QStringLiteral("msnim"));
        texts << u.toString(QUrl::FullyEncoded);
    }
    // What passes as an address cannot add query keys of its own.
    EXPECT_EQ(texts,
              QStringList({"msnim:chat?contact=a.b@example.com", "msnim:chat?contact=x@y.cn%26evil%3D1",
                           "msnim:chat?contact=c%2Bd@example.org"}));
}
