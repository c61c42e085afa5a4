/*
 * Follows the report templates that connecting puts into a database. The parameterized tests share
 * one pattern: open a fresh database, change the Report rows behind the engine's back with
 * db.exec, connect again and look at what was replaced, added or kept. Here blob writes template
 * bytes into SQL text and stored reads one column back. Connecting is thus the operation under
 * test, and its place between the changes and the checks matters.
 */
#include <gtest/gtest.h>

#include "common/engine/KzDefaultReport.h"
#include "common/engine/tests/EngineTestDb.h"

namespace {

const QByteArray kPlaceholder =
    QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<KzReport version=\"1\" type=\"RedressalPrint\" name=\"默认格式\" placeholder=\"true\"/>\n");

// Gives the bytes as an SQL literal in the dialect of the database: the bytes AB CD become X'abcd'
// on SQLite and decode('abcd','hex') on PostgreSQL. Hex digits contain no quote, so the result can
// be put straight into a statement.
QString blob(TKzDBType type, const QByteArray &bytes)
{
    const QString hex = QString::fromLatin1(bytes.toHex());
    return type == TKzDBType::Jet ? QStringLiteral("X'%1'").arg(hex) : QStringLiteral("decode('%1','hex')").arg(hex);
}

// The id and the column name go into the statement as they are, so callers must pass plain names
// without quotes.
QByteArray stored(TKzRemoteObject &ro, const QString &id, const char *column)
{
    const KzDataPacket p =
        ro.GetData(QStringLiteral("select %1 from Report where Report_ID='%2'").arg(QLatin1String(column), id));
    return p.rows.value(0).value(0).toByteArray();
}

class DefaultReportTest : public EngineKindTest
{
};

} // namespace

// The suite is DefaultReport and not DefaultReportTest because googletest allows one fixture class
// per suite, and this test needs neither a database nor a parameter.
TEST(DefaultReport, TheInstalledTemplateIsTheTransferSlip)
{
    const QByteArray t = kzDefaultReportTemplate();
    EXPECT_TRUE(t.contains("调拨单从表"));
    // Quotes inside an XML attribute may be written as an entity or, in single-quoted attributes
    // and in text, as they are; either spelling of the field reference is accepted.
    EXPECT_TRUE(t.contains("[调拨单主表.&quot;编号&quot;]") || t.contains("[调拨单主表.\"编号\"]"));
    EXPECT_FALSE(kzIsPlaceholderReportTemplate(t));
    EXPECT_TRUE(kzIsPlaceholderReportTemplate(kPlaceholder));
}

// A database made before the report layer holds the stand-in template; the
// connect puts the real one in its place, blob by blob, and keeps whatever
// else a user stored.
TEST_P(DefaultReportTest, APlaceholderTemplateIsReplacedAndOthersAreKept)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    db.connect();
    const QString installed = QStringLiteral("3876D0F9-2CF0-4A36-8C06-E310D48C0115");
    const QByteArray mine = QByteArrayLiteral("<KzReport version=\"1\"><!-- redesigned --></KzReport>");
    // This goes through db.exec, which uses a bare TKzDataBase and not a TKzRemoteObject, so the
    // placeholder should still be there when db.connect() runs below. The first argument fills
    // both columns.
    db.exec(QStringLiteral("update Report set Report_Default=%1, Report_Current=%1 where Report_ID='%2'")
                .arg(blob(GetParam(), kPlaceholder), installed));
    // The default is the placeholder and the current template is the user's own, so a replacement
    // that treated the row as a whole would lose the user's work.
    db.exec(QStringLiteral("insert into Report (Report_ID, ReportType_ID, ReportType, Report_Name, Report_RowCount, "
                           "Report_Default, Report_Current) values ('R-HALF', '7', '', 'half', 0, %1, %2)")
                .arg(blob(GetParam(), kPlaceholder), blob(GetParam(), mine)));
    db.exec(QStringLiteral("insert into Report (Report_ID, ReportType_ID, ReportType, Report_Name, Report_RowCount, "
                           "Report_Default, Report_Current) values ('R-MINE', '7', '', 'mine', 0, %1, %1)")
                .arg(blob(GetParam(), mine)));
    // The same placeholder bytes under type 3 show that the type decides as well as the content.
    db.exec(QStringLiteral("insert into Report (Report_ID, ReportType_ID, ReportType, Report_Name, Report_RowCount, "
                           "Report_Default, Report_Current) values ('R-OTHER', '3', '', 'other', 0, %1, %1)")
                .arg(blob(GetParam(), kPlaceholder)));

    auto ro = db.connect();
    EXPECT_EQ(stored(*ro, installed, "Report_Default"), kzDefaultReportTemplate());
    EXPECT_EQ(stored(*ro, installed, "Report_Current"), kzDefaultReportTemplate());
    EXPECT_EQ(stored(*ro, QStringLiteral("R-HALF"), "Report_Default"), kzDefaultReportTemplate());
    EXPECT_EQ(stored(*ro, QStringLiteral("R-HALF"), "Report_Current"), mine);
    EXPECT_EQ(stored(*ro, QStringLiteral("R-MINE"), "Report_Default"), mine);
    EXPECT_EQ(stored(*ro, QStringLiteral("R-MINE"), "Report_Current"), mine);
    EXPECT_EQ(stored(*ro, QStringLiteral("R-OTHER"), "Report_Current"), kPlaceholder) << "only type 7 had the stand-in";
    // The three are the installed row, R-HALF and R-MINE. Replacing must update rows in place; an
    // inserted template would raise the count.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Report where ReportType_ID='7'")), 3);
}

// Every order document's type gets its installed template as "默认格式" when
// it has none; a type holding any template, a user's own included, is left
// alone, and connecting again adds nothing.
TEST_P(DefaultReportTest, EachTypeWithoutATemplateGetsItsDefaultAndOthersAreLeftAlone)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    db.connect();
    struct Installed
    {
        const char *typeId;
        const char *title;
    };
    const QList<Installed> installed = {{"1", "销售单"}, {"2", "销售退货单"}, {"3", "采购单"}, {"4", "采购退货单"},
                                        {"5", "报价单"}, {"6", "信封标签"},   {"7", "调拨单"}};
    for (const Installed &t : installed) {
        SCOPED_TRACE(t.typeId);
        // Asking for exactly one row catches a doubled template as well as a missing one.
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Report where ReportType_ID='%1' and "
                                          "Report_Name='默认格式' and ReportType='default' and Report_RowCount=0")
                               .arg(QLatin1String(t.typeId))),
                  1);
    }
    // Checks the templates themselves, apart from any database: each must carry the type name of
    // its own entry, so that two swapped templates are noticed.
    for (const KzDefaultReport &d : kzDefaultReports()) {
        const QByteArray templ = kzDefaultReportTemplate(d);
        EXPECT_TRUE(templ.contains(QByteArray("type=\"") + d.typeName + '"')) << d.typeName;
        EXPECT_FALSE(kzIsPlaceholderReportTemplate(templ));
    }

    // The user replaced the sale order's default with his own and deleted the
    // quotation's, and the quotation's type row went too.
    const QByteArray mine = QByteArrayLiteral("<KzReport version=\"1\"><!-- mine --></KzReport>");
    db.exec(QStringLiteral("delete from Report where ReportType_ID in ('1','5')"));
    db.exec(QStringLiteral("delete from ReportType where ReportType_ID='5'"));
    db.exec(QStringLiteral("insert into Report (Report_ID, ReportType_ID, ReportType, Report_Name, Report_RowCount, "
                           "Report_Default, Report_Current) values ('R-MINE', '1', '', '我的格式', 8, %1, %1)")
                .arg(blob(GetParam(), mine)));
    auto ro = db.connect();
    // Still one row: the user's R-MINE counts as a template for type 1, so no default may be added
    // beside it.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Report where ReportType_ID='1'")), 1);
    EXPECT_EQ(stored(*ro, QStringLiteral("R-MINE"), "Report_Current"), mine);
    EXPECT_EQ(
        db.count(QStringLiteral("select count(*) from Report where ReportType_ID='5' and Report_Name='默认格式'")), 1);
    // The type row was deleted as well, so connecting has to restore it along with the template,
    // under the name QuotePrint.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from ReportType where ReportType_ID='5' and "
                                      "ReportType_Name='QuotePrint'")),
              1);
    db.connect();
    // Seven rows are the five untouched defaults, R-MINE for type 1 and the restored default of
    // type 5. The extra connect before this would show up here if it added anything.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Report")), 7);
}

KZ_ENGINE_KINDS(DefaultReportTest);
