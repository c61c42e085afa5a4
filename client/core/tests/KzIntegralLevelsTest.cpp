/*
 * Tests the conversion of the integral levels table between a KzDataSet and the text it is stored
 * as. Levels are built in memory, encoded, decoded into a second dataset and compared, both as
 * text and field by field. Blank text counts as a table without levels, while anything else that
 * is not such a table must end in one fixed error message. A key column declared too narrow is
 * read in full and widened.
 */
#include <gtest/gtest.h>

#include "client/core/KzIntegralLevels.h"
#include "client/core/KzMoneyTypes.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzError.h"

namespace {

// Each is 36 characters long with its hyphens, longer than the 20-wide key column used in the last
// test.
const QString kGuidA = QStringLiteral("0F3C2A9E-5B1D-4C7A-9E21-6D8B4F0A2C13");
const QString kGuidB = QStringLiteral("7A10B2C3-D4E5-4F60-8172-93A4B5C6D7E8");

void addLevel(KzDataSet &levels, const QString &id, bool isDefault, double value)
{
    levels.AppendUnlogged({{QStringLiteral("ID"), id},
                           {QStringLiteral("IsDefault"), isDefault},
                           {QStringLiteral("IntegralValue"), value}});
}

QString badConfigText()
{
    return kzUiText(QStringLiteral("KzIntegralLevels_BadConfig"));
}

} // namespace

TEST(KzIntegralLevels, EmptyTextIsATableWithoutLevels)
{
    // Text of blanks alone is treated like no text. The dataset still has to be open with its
    // columns in place, so callers can look up fields and add rows at once.
    for (const QString &text : {QString(), QStringLiteral("  ")}) {
        KzDataSet levels;
        KzIntegralLevels::decode(text, levels);
        EXPECT_TRUE(levels.Active());
        EXPECT_TRUE(levels.IsEmpty());
        EXPECT_NE(levels.FindField(QStringLiteral("IntegralValue")), nullptr);
    }
}

TEST(KzIntegralLevels, AStoredTableIsReadAndWrittenBackUnchanged)
{
    KzDataSet levels;
    KzIntegralLevels::createDataSet(levels);
    addLevel(levels, kGuidA, false, 10.5);
    addLevel(levels, kGuidB, true, 1);
    const QString stored = KzIntegralLevels::encode(levels);

    KzDataSet read;
    KzIntegralLevels::decode(stored, read);
    // Comparing the encoded text covers every field, the declared columns and the row order in one
    // step; the reads below show that the values are also usable.
    EXPECT_EQ(KzIntegralLevels::encode(read), stored);
    read.First();
    EXPECT_EQ(read.FieldByName(QStringLiteral("ID")).AsString(), kGuidA);
    EXPECT_DOUBLE_EQ(read.FieldByName(QStringLiteral("IntegralValue")).AsFloat(), 10.5);
    read.Next();
    EXPECT_TRUE(read.FieldByName(QStringLiteral("IsDefault")).AsBoolean());
}

TEST(KzIntegralLevels, TextThatIsNoTableOfLevelsIsRefused)
{
    KzDataSet moneyTypes;
    KzMoneyTypes::createDataSet(moneyTypes);
    // Cuts a valid table off after 40 characters, so its beginning is right and only the end is
    // lacking.
    const QString truncated = [] {
        KzDataSet levels;
        KzIntegralLevels::createDataSet(levels);
        addLevel(levels, kGuidA, true, 2);
        return KzIntegralLevels::encode(levels).left(40);
    }();
    // Each text is wrong in its own way: XML, an odd number of hex digits, a character that is no
    // hex digit, a cut-off table, and a complete table whose columns belong to money types.
    const QString cases[] = {QStringLiteral("<DATAPACKET Version=\"2.0\"/>"), QStringLiteral("ABC"),
                             QStringLiteral("0G"), truncated, KzMoneyTypes::encode(moneyTypes)};
    for (const QString &text : cases) {
        SCOPED_TRACE(text.left(60).toStdString());
        KzDataSet levels;
        try {
            KzIntegralLevels::decode(text, levels);
            // Reached only if decode returns normally. An exception other than KzError is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), badConfigText());
        }
    }
    // Guards the comparisons above, which an empty message on both sides would satisfy.
    EXPECT_FALSE(badConfigText().isEmpty());
}

// The key holds a 36-character GUID: it is declared so, and a table that
// declared it 20 wide reads back whole and is declared 36 wide from then on.
TEST(KzIntegralLevels, TheKeyIsAWholeGuidAtEitherDeclaredWidth)
{
    KzDataSet fresh;
    KzIntegralLevels::createDataSet(fresh);
    EXPECT_EQ(fresh.FieldByName(QStringLiteral("ID")).Size(), 36);

    KzDataSet narrow;
    // Declares the key 20 wide and then stores 36 characters in it. The value must survive
    // encoding and decoding uncut, although it exceeds the declared size.
    narrow.CreateDataSet({{QStringLiteral("ID"), KzFieldType::String, 20},
                          {QStringLiteral("IsDefault"), KzFieldType::Boolean, 0},
                          {QStringLiteral("IntegralValue"), KzFieldType::Float, 0}});
    addLevel(narrow, kGuidA, true, 5);
    const QString narrowText = KzIntegralLevels::encode(narrow);

    KzDataSet read;
    KzIntegralLevels::decode(narrowText, read);
    read.First();
    EXPECT_EQ(read.FieldByName(QStringLiteral("ID")).AsString(), kGuidA);
    EXPECT_EQ(read.FieldByName(QStringLiteral("ID")).Size(), 36);

    // A second round trip starts from the widened table and checks that both the width of 36 and
    // the whole key last.
    KzDataSet again;
    KzIntegralLevels::decode(KzIntegralLevels::encode(read), again);
    EXPECT_EQ(again.FieldByName(QStringLiteral("ID")).Size(), 36);
    again.First();
    EXPECT_EQ(again.FieldByName(QStringLiteral("ID")).AsString(), kGuidA);
}
