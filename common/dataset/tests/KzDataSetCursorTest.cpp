/*
 * Checks how a dataset moves its cursor, finds, filters and orders rows, and converts field
 * values, together with the free routines that work on a dataset from outside. Most tests run a
 * table of cases and load the sample packet anew for each one. Search cases start on row 2, so
 * that a miss, which must leave the cursor alone, can be told from a jump to the first row. The
 * later tests cover typed values, files in blob fields, and names.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/types/KzWallClock.h"

TEST(KzDataSetCursor, WalksRowsAndKeepsEofBof)
{
    KzDataSet ds;
    ds.setData(sampleCustomers());
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    QStringList seen;
    for (ds.First(); !ds.Eof(); ds.Next())
        seen.append(ds.FieldByName("cust_id").AsString()); // names ignore case
    EXPECT_EQ(seen, QStringList({"A", "B", "C", "D"}));
    // Eof is set by a Next that finds no further row. The cursor itself stays on the last row, so
    // RecNo is still 4 after the loop.
    EXPECT_EQ(ds.RecNo(), 4);
    seen.clear();
    for (ds.Last(); !ds.Bof(); ds.Prior())
        seen.append(ds.FieldByName("CUST_ID").AsString());
    EXPECT_EQ(seen, QStringList({"D", "C", "B", "A"}));
    ds.setRecNo(3);
    EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), "C");
    // Row numbers run from 1 to RecordCount. The failed call leaves the cursor on row 3, which the
    // next line relies on.
    EXPECT_THROW(ds.setRecNo(5), KzError);
    // Returns the steps really taken: from row 3 there are just two rows to go up, so -5 becomes
    // -2.
    EXPECT_EQ(ds.MoveBy(-5), -2);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.FindField("Nope"), nullptr);
    EXPECT_THROW(ds.FieldByName("Nope"), KzError);

    KzDataPacket empty = sampleCustomers();
    empty.rows.clear();
    ds.setData(empty);
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof() && ds.Bof());
    EXPECT_EQ(ds.RecNo(), 0);
    // Reading a field when there is no row gives null and does not throw.
    EXPECT_TRUE(ds.FieldByName("Cust_Name").IsNull());
    ds.Edit(); // an empty dataset appends
    EXPECT_EQ(ds.State(), KzDataSetState::Insert);
    // The row being inserted counts before it is posted.
    EXPECT_EQ(ds.RecordCount(), 1);
    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_THROW(ds.First(), KzError);
}

TEST(KzDataSetCursor, LocateMatchesAndKeepsThePositionOnAMiss)
{
    struct Case
    {
        const char *fields;
        // A single value for one field, or a list with one value per field when the names are
        // joined by semicolons.
        QVariant values;
        int options;
        bool found;
        // The ID of the row expected afterwards, which is B after a miss.
        const char *at;
    };
    // clang-format off
    const Case cases[] = {
        {"Cust_ID", "C", 0, true, "C"},
        {"Cust_Name", "BETA", 0, false, "B"},
        {"Cust_Name", "BETA", loCaseInsensitive, true, "B"},
        {"Cust_Name", "gam", loPartialKey, false, "B"},
        {"Cust_Name", "gam", loPartialKey | loCaseInsensitive, true, "C"},
        {"Cust_Name;Done", QVariantList{"beta", true}, 0, true, "B"},
        {"Cust_Name;Qty", QVariantList{"beta", QVariant()}, 0, true, "D"}, // null matches null
        {"Qty", "7", 0, true, "C"},                                         // converted to the field's type
        {"Qty", "seven", 0, false, "B"},
        {"Amount", 12.5, 0, true, "A"},
        {"RegTime", "2010-08-26 09:30:00", 0, true, "C"},
    };
    // clang-format on
    for (const Case &c : cases) {
        KzDataSet ds;
        ds.setData(sampleCustomers());
        // Hits on A, above this row, show that Locate searches all rows and not just those after
        // the cursor.
        ds.setRecNo(2);
        EXPECT_EQ(ds.Locate(QString::fromLatin1(c.fields), c.values, c.options), c.found) << c.fields;
        EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), QString::fromLatin1(c.at)) << c.fields;
    }
    KzDataSet ds;
    ds.setData(sampleCustomers());
    // Two fields with one value are a caller's error and throw, unlike a search that finds
    // nothing.
    EXPECT_THROW(ds.Locate("Cust_Name;Qty", "beta"), KzError);
}

TEST(KzDataSetCursor, FiltersOfEqualityTests)
{
    struct Case
    {
        const char *filter;
        // In the case with "and binds first" the filter reads as A or (beta and B), giving A and
        // B. With the brackets of the next case, A, B and D match first and B is then taken out.
        QStringList ids;
    };
    // clang-format off
    const Case cases[] = {
        {"Cust_Name='beta'", {"B", "D"}},
        {"cust_name = 'beta' and Done='True'", {"B", "D"}},
        {"Cust_Name='beta' AND Cust_ID='D'", {"D"}},
        {"Cust_ID='A' or Cust_ID='C'", {"A", "C"}},
        {"Cust_ID='A' or Cust_Name='beta' and Cust_ID='B'", {"A", "B"}}, // and binds first
        {"(Cust_ID='A' or Cust_Name='beta') and Cust_ID<>'B'", {"A", "D"}},
        {"Qty=7", {"C"}},
        {"Amount='12.5'", {"A"}},
        {"Amount<>'0'", {"A", "C", "D"}}, // a null is unequal to everything
        {"Cust_Name='it''s'", {}},
        {"Cust_Name=''", {}}, // an empty text is not null
    };
    // clang-format on
    for (const Case &c : cases) {
        KzDataSet ds;
        ds.setData(sampleCustomers());
        ds.setFilter(QString::fromUtf8(c.filter));
        ds.setFiltered(true);
        EXPECT_EQ(shownIds(ds), c.ids) << c.filter;
        ds.setFiltered(false);
        // Switching the filter off brings all rows back; filtering hides rows and does not remove
        // them.
        EXPECT_EQ(ds.RecordCount(), 4) << c.filter;
    }

    KzDataSet ds;
    ds.setData(sampleCustomers());

    // Deleting every row the filter shows, then removing the filter.
    ds.setRecNo(3);
    // The cursor stands on C, which this filter hides, so it has to move to a visible row.
    ds.setFilter("Cust_Name='beta'");
    ds.setFiltered(true);
    // Each Delete must leave the cursor on another visible row while there is one. B and D go, and
    // the loop ends although A and C still exist.
    while (!ds.IsEmpty())
        ds.Delete();
    ds.setFiltered(false);
    EXPECT_EQ(shownIds(ds), QStringList({"A", "C"}));
    EXPECT_EQ(ds.ChangeCount(), 2);
}

TEST(KzDataSetCursor, IndexOrdersBySeveralAndDescendingFields)
{
    struct Case
    {
        // Field name and whether it sorts descending, with the most significant field first.
        QList<KzSortField> index;
        QStringList ids;
    };
    // clang-format off
    const Case cases[] = {
        // Chinese collation: Chinese before Latin, Latin ignoring case; ties in load order.
        {{{"Cust_Name", false}, {"Cust_ID", true}}, {"A", "D", "B", "C"}},
        {{{"Cust_Name", true}}, {"C", "B", "D", "A"}},
        {{{"Amount", false}}, {"C", "D", "B", "A"}}, // null first
        {{{"Done", true}, {"RegTime", false}}, {"B", "D", "A", "C"}},
        {{}, {"A", "B", "C", "D"}},
    };
    // clang-format on
    for (const Case &c : cases) {
        KzDataSet ds;
        ds.setData(sampleCustomers());
        // In the first case 甲公司 comes first, the two beta rows follow with their IDs descending as
        // D and B, and Gamma is last. In the fourth, rows with Done true lead, and B's null time
        // puts it before D.
        ds.setIndex("ix", c.index);
        EXPECT_EQ(shownIds(ds), c.ids);
    }

    KzDataSet ds;
    ds.setData(sampleCustomers());
    ds.setIndexFieldNames("Qty;Cust_ID");
    EXPECT_EQ(ds.IndexFieldNames(), "Qty;Cust_ID");
    // D has a null Qty and comes first, then 1, 3 and 7.
    EXPECT_EQ(shownIds(ds), QStringList({"D", "B", "A", "C"}));
    // A posted row moves to its place; the cursor stays on it.
    ASSERT_TRUE(ds.Locate("Cust_ID", "D"));
    ds.Edit();
    // 100 is greater than C's 7, so the post moves D from the first place to the last.
    ds.FieldByName("Qty").setAsInteger(100);
    ds.Post();
    EXPECT_EQ(shownIds(ds), QStringList({"B", "A", "C", "D"}));
    EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), "D");
    // Without index fields the load order returns, and D's changed Qty no longer matters.
    ds.setIndexFieldNames(QString());
    EXPECT_EQ(shownIds(ds), QStringList({"A", "B", "C", "D"}));
    EXPECT_THROW(ds.setIndexFieldNames("Nope"), KzError);

    SortLikeGridView(ds, {{"Cust_Name", false}, {"Qty", true}});
    EXPECT_EQ(shownIds(ds), QStringList({"A", "D", "B", "C"})); // D's Qty is 100 now
    EXPECT_EQ(ds.IndexName().size(), 8);                        // HH:mm:ss
    // An empty sort list leaves the current order alone, whereas an empty index in the table above
    // gives load order.
    SortLikeGridView(ds, {});
    EXPECT_EQ(shownIds(ds), QStringList({"A", "D", "B", "C"}));
}

TEST(KzDataSetCursor, LocateRecordRoutines)
{
    struct Case
    {
        const char *field;
        QVariant value;
        // The cases show 0 as equal, 1 as equal ignoring case, 2 as contained text and 3 as
        // contained text ignoring case. Any other kind tested finds nothing and does not throw.
        int kind;
        bool found;
        const char *at;
    };
    // clang-format off
    const Case cases[] = {
        {"Cust_Name", "Gamma", 0, true, "C"},
        {"Cust_Name", "GAMMA", 0, false, "B"},
        {"Cust_Name", "GAMMA", 1, true, "C"},
        {"Cust_Name", "amm", 2, true, "C"},
        {"Cust_Name", "AMM", 2, false, "B"},
        {"Cust_Name", "AMM", 3, true, "C"},
        {"Cust_Name", "公司", 2, true, "A"},
        {"Qty", 7, 0, true, "C"},
        {"Cust_Name", "Gamma", 4, false, "B"}, // unknown kind
    };
    // clang-format on
    for (const Case &c : cases) {
        KzDataSet ds;
        ds.setData(sampleCustomers());
        ds.setRecNo(2);
        EXPECT_EQ(LocateRecord(QString::fromLatin1(c.field), c.value, c.kind, ds), c.found) << c.kind;
        EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), QString::fromLatin1(c.at)) << c.kind;
    }

    KzDataSet ds;
    ds.setData(sampleCustomers());
    ds.setRecNo(2);
    // A null value matches a null field, so D is found and not B, whose Qty is 1.
    EXPECT_TRUE(LocateRecordByFields({"Cust_Name", "Qty"}, {"beta", QVariant()}, ds, 0));
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_FALSE(LocateRecordByFields({"Cust_Name", "Qty"}, {"beta", 99}, ds, 0));
    EXPECT_EQ(ds.RecNo(), 4);
    // Kind 1 ignores case in both fields. The match lies above the cursor, so the search must
    // start from the first row.
    EXPECT_TRUE(LocateRecordByFields({"Cust_Name", "Cust_ID"}, {"BETA", "b"}, ds, 1));
    EXPECT_EQ(ds.RecNo(), 2);

    QStringList list{"stale"};
    ds.setRecNo(3);
    // Replaces what the list held, keeps both beta entries, and puts the cursor back on row 3
    // after its walk.
    FillStringsFromField(ds, list, "Cust_Name");
    EXPECT_EQ(list, QStringList({"甲公司", "beta", "Gamma", "beta"}));
    EXPECT_EQ(ds.RecNo(), 3);
}

TEST(KzDataSetCursor, RowHelpersReadTheRowBeingTypedAndPassOverMissingFields)
{
    KzDataSet ds;
    // The helpers accept a closed dataset and answer with no rows and empty values, so callers
    // need no check of their own.
    EXPECT_FALSE(kzHasRows(ds));
    EXPECT_EQ(kzFieldText(ds, "Cust_Name"), QString()); // closed, no fields

    ds.setData(sampleCustomers());
    ds.setRecNo(3);
    EXPECT_TRUE(kzHasRows(ds));
    EXPECT_FALSE(kzEditing(ds));
    EXPECT_EQ(kzFieldText(ds, "cust_name"), "Gamma");
    EXPECT_EQ(kzFieldValue(ds, "Qty"), QVariant(7));
    EXPECT_EQ(kzFieldText(ds, "NoSuchField"), QString());
    EXPECT_FALSE(kzFieldValue(ds, "NoSuchField").isValid());

    ds.Edit();
    EXPECT_TRUE(kzEditing(ds));
    kzSetIfPresent(ds, "Cust_Name", "Delta");
    // An unknown name is passed over, where FieldByName would throw.
    kzSetIfPresent(ds, "NoSuchField", "ignored");
    EXPECT_EQ(kzFieldText(ds, "Cust_Name"), "Delta"); // the typed value, before the post
    ds.Post();
    EXPECT_FALSE(kzEditing(ds));

    // A list emptied by its filter still has the row being inserted.
    ds.setFilter(QStringLiteral("Cust_ID='none'"));
    ds.setFiltered(true);
    // The filter matches no row, so the dataset counts as empty although four rows are loaded.
    EXPECT_FALSE(kzHasRows(ds));
    ds.Append();
    EXPECT_TRUE(kzEditing(ds));
    EXPECT_TRUE(kzHasRows(ds));
    kzSetIfPresent(ds, "Cust_ID", "E");
    EXPECT_EQ(kzFieldText(ds, "Cust_ID"), "E");
    ds.Cancel();

    ds.Close();
    EXPECT_FALSE(kzHasRows(ds));
    EXPECT_EQ(kzFieldText(ds, "Cust_Name"), QString());
    EXPECT_FALSE(kzFieldValue(ds, "Cust_Name").isValid());
}

TEST(KzDataSetCursor, EditRowKeepsWhatIsTypedInARowAlreadyEditedOrInserted)
{
    // A second Edit on a typed row must not lose the typing, nor turn an
    // inserted row into an edit of the row under it.
    KzDataSet ds;
    ds.setData(sampleCustomers());
    ds.setRecNo(2);
    // In Browse state this opens the row like a plain Edit.
    kzEditRow(ds);
    EXPECT_EQ(ds.State(), KzDataSetState::Edit);
    ds.FieldByName("Cust_Name").setValue(QStringLiteral("typed"));
    // Must leave the open edit alone, otherwise "typed" would be replaced by the stored name.
    kzEditRow(ds);
    EXPECT_EQ(kzFieldText(ds, "Cust_Name"), "typed");
    ds.Cancel();

    const int rows = ds.RecordCount();
    ds.Append();
    ds.FieldByName("Cust_ID").setValue(QStringLiteral("N"));
    kzEditRow(ds);
    EXPECT_EQ(ds.State(), KzDataSetState::Insert);
    ds.Post();
    // One row more than before, so the insert was posted as a row of its own.
    EXPECT_EQ(ds.RecordCount(), rows + 1);
}

TEST(KzDataSetCursor, LocateRecordRoutinesSettleAPendingRowFirst)
{
    // A new row nobody typed into is no record to find or list; a typed one
    // is posted before the search, like a walk from the first row would.
    struct Case
    {
        const char *name;
        bool typed;
        const char *key;
        // Whether the search is expected to hit, which also decides the row checked afterwards:
        // the key on a hit, B on a miss.
        bool found;
        int count;
        KzDataSetState state;
    };
    const Case cases[] = {
        {"untyped new row", false, "", false, 4, KzDataSetState::Browse},
        {"typed new row", true, "E", true, 5, KzDataSetState::Browse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KzDataSet ds;
        ds.setData(sampleCustomers());
        ds.setRecNo(2);
        ds.Append();
        if (c.typed)
            ds.FieldByName("Cust_ID").setValue(QStringLiteral("E"));
        // The untyped row is dropped before the search, so the empty key finds nothing. The typed
        // row is posted and then found as E.
        EXPECT_EQ(LocateRecord("Cust_ID", QString::fromLatin1(c.key), kzMatchEqual, ds), c.found);
        EXPECT_EQ(ds.State(), c.state);
        EXPECT_EQ(ds.RecordCount(), c.count);
        // Dropping the untyped row returns the cursor to B, where it stood before Append.
        EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), QString::fromLatin1(c.found ? c.key : "B"));

        // A second dataset, because LocateRecord has already settled the pending row of the first.
        KzDataSet listed;
        listed.setData(sampleCustomers());
        listed.Append();
        if (c.typed)
            listed.FieldByName("Cust_ID").setValue(QStringLiteral("E"));
        QStringList ids;
        FillStringsFromField(listed, ids, "Cust_ID");
        EXPECT_EQ(ids.size(), c.count);
        EXPECT_EQ(listed.State(), c.state);
        // The typed row was posted as a logged insert; the dropped one left no trace in the log.
        EXPECT_EQ(listed.ChangeCount(), c.typed ? 1 : 0);
    }
}

TEST(KzDataSetValues, TypedReadsAndWrites)
{
    KzDataPacket p;
    p.fields = {{"S", KzFieldType::String, 10}, {"I", KzFieldType::Integer}, {"SI", KzFieldType::Smallint},
                {"L", KzFieldType::Largeint},   {"B", KzFieldType::Boolean}, {"F", KzFieldType::Float},
                {"M", KzFieldType::Currency},   {"D", KzFieldType::Date},    {"T", KzFieldType::Time},
                {"DT", KzFieldType::DateTime},  {"X", KzFieldType::Blob},    {"Memo", KzFieldType::Memo}};
    // One row with a null in each column, so the accepted values are the first each field
    // receives.
    p.rows = {KzRow(p.fields.size())};
    KzDataSet ds;
    ds.setData(p);
    // Stays open through both tables, since a field takes values only while its row is being
    // edited or inserted.
    ds.Edit();

    struct Case
    {
        const char *field;
        QVariant in;
        const char *text;
    };
    const Case accepted[] = {
        {"S", "", ""},
        {"S", 12, "12"},
        {"I", " 42 ", "42"},
        {"I", 2.6, "3"},
        {"SI", -32768, "-32768"},
        {"L", "9007199254740993", "9007199254740993"},
        {"B", "yes", "True"},
        {"B", 0, "False"},
        {"F", "1.25", "1.25"},
        {"M", "12.3456", "12.3456"},
        {"M", 3, "3"},
        {"M", "1.23455", "1.2346"},
        {"M", "-1.23455", "-1.2346"},
        {"M", "0.00004", "0"}, // rounded as a number is
        {"M", QVariant::fromValue(KzMoney::fromUnits(5)), "0.0005"},
        {"D", "2010-8-5 13:14:15", "2010-08-05"},
        {"T", "7:05:09", "07:05:09"},
        {"DT", "2010-08-25 10:00:00", "2010-08-25 10:00:00"},
        {"DT", "2010-08-25", "2010-08-25"},
        {"DT", QDate(2011, 1, 2), "2011-01-02"},
        {"DT", QDateTime(), ""},
        {"X", QByteArray("raw"), "raw"},
        {"Memo", "多行\n文本", "多行\n文本"},
    };
    // Some cases sit at a limit. 9007199254740993 is 2^53 + 1, which a double cannot hold, so the
    // text must become an integer directly. Money keeps four decimals and rounds halves away from
    // zero: 1.23455 becomes 1.2346 and -1.23455 becomes -1.2346.
    for (const Case &c : accepted) {
        ds.FieldByName(c.field).setValue(c.in);
        EXPECT_EQ(ds.FieldByName(c.field).AsString(), QString::fromUtf8(c.text)) << c.field;
    }
    // 40000 is above the 16-bit limit of 32767 and 3000000000 above the 32-bit one. Such values
    // are refused and not cut down to fit.
    const Case refused[] = {{"I", "abc", ""}, {"SI", 40000, ""},       {"I", "3000000000", ""}, {"B", "maybe", ""},
                            {"F", "1,5", ""}, {"D", "2010-13-01", ""}, {"M", "12元", ""}};
    for (const Case &c : refused)
        EXPECT_THROW(ds.FieldByName(c.field).setValue(c.in), KzError) << c.field;

    // An empty text clears a non-text field but stays a value in a text field.
    ds.FieldByName("I").setAsString("");
    EXPECT_TRUE(ds.FieldByName("I").IsNull());
    EXPECT_EQ(ds.FieldByName("I").AsInteger(), 0);
    ds.FieldByName("S").setAsString("");
    EXPECT_FALSE(ds.FieldByName("S").IsNull());

    ds.FieldByName("M").setAsCurrency(KzMoney::fromUnits(123456));
    EXPECT_EQ(ds.FieldByName("M").AsCurrency(), KzMoney::fromUnits(123456));
    EXPECT_DOUBLE_EQ(ds.FieldByName("M").AsFloat(), 12.3456);
    ds.FieldByName("S").setAsString("17");
    EXPECT_EQ(ds.FieldByName("S").AsInteger(), 17);
    ds.FieldByName("S").setAsString("x");
    // A text field converts on reading, so 17 works above while "x" throws and does not turn into
    // 0.
    EXPECT_THROW(ds.FieldByName("S").AsInteger(), KzError);
    ds.FieldByName("DT").setAsDateTime(kzWallClock(QDate(2020, 2, 29), QTime(23, 59, 58)));
    EXPECT_EQ(ds.FieldByName("DT").AsDateTime(), kzWallClock(QDate(2020, 2, 29), QTime(23, 59, 58)));
    // The field still holds 07:05:09 from the table. A time alone is given this fixed date when
    // read as a date-time.
    EXPECT_EQ(ds.FieldByName("T").AsDateTime().date(), QDate(1899, 12, 30));
    ds.FieldByName("B").setAsBoolean(true);
    EXPECT_TRUE(ds.FieldByName("B").AsBoolean());
    ds.Post();
    // After the post the dataset is back in Browse state, where writing to a field throws.
    EXPECT_THROW(ds.FieldByName("S").setAsString("browse"), KzError);

    ds.setReadOnly(true);
    EXPECT_THROW(ds.Edit(), KzError);
    EXPECT_THROW(ds.Append(), KzError);
    EXPECT_THROW(ds.Delete(), KzError);
    ds.setReadOnly(false);
    ds.Edit();
    // The flag of the field is separate from that of the dataset: the row is open for editing and
    // this one field still refuses.
    ds.FieldByName("S").setReadOnly(true);
    EXPECT_THROW(ds.FieldByName("S").setAsString("x"), KzError);
}

TEST(KzDataSetValues, BlobFieldsToAndFromFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = dir.filePath("in.wav");
    const QString out = dir.filePath("out.wav");
    QByteArray bytes;
    // The pattern runs through all 256 byte values, zero included, and is longer than 65536 bytes.
    // A copy that stops at a zero byte or at that length would fail the comparison.
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i * 7));
    {
        // The inner scope closes the file, so all bytes are written before LoadFromFile reads it.
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    KzDataSet ds;
    ds.CreateDataSet({{"Body", KzFieldType::Blob}});
    ds.Append();
    ds.FieldByName("Body").LoadFromFile(in);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("Body").AsBytes(), bytes);
    ds.FieldByName("Body").SaveToFile(out);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    // Opened so that the failure below comes from the missing file and not from writing in Browse
    // state.
    ds.Edit();
    EXPECT_THROW(ds.FieldByName("Body").LoadFromFile(dir.filePath("missing.wav")), KzError);
    // SaveToFile does not create missing directories; it throws.
    EXPECT_THROW(ds.FieldByName("Body").SaveToFile(dir.filePath("no/such/dir/x.wav")), KzError);
}

TEST(KzDataSetValues, NamesAndData)
{
    KzDataSet ds;
    ds.setName("CustomerDataSet");
    ds.setOwnerName("CustomerManagerDMForm");
    EXPECT_EQ(ds.Name(), "CustomerDataSet");
    EXPECT_EQ(ds.OwnerName(), "CustomerManagerDMForm");
    EXPECT_THROW(ds.Open(), KzError); // no fields yet
    ds.setData(sampleCustomers());
    KzField *name = ds.FindField("Cust_Name");
    ds.setData(sampleCustomers()); // same structure: the field objects stay
    // Compares the pointers: after a load with the same fields, a KzField pointer taken earlier is
    // still the right one.
    EXPECT_EQ(ds.FindField("Cust_Name"), name);
    EXPECT_EQ(ds.data().rows, sampleCustomers().rows);
    EXPECT_EQ(ds.data().fields, sampleCustomers().fields);
}
