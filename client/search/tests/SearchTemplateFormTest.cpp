// The template window: its field catalogue, the template text of its six
// panels and applying one, its select lists, and the narrow screen.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "SearchFixture.h"
#include "client/core/KzUiText.h"
#include "client/search/KzSearchPanel.h"
#include "client/search/SearchTemplate.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"

// Checks the customer search fields against fixed counts and captions, then drives the template
// window on two databases. Six panels are written to text by SearchTemplateValue and read back by
// setSearchTemplateValue; kzSearchTemplateBlocks and kzSearchTemplateText convert between that
// text and a list of blocks, so a test can alter one block and apply the whole again. Each block
// takes four lines, the second being the field and the third the value. Panels count from 1 but
// blocks from 0, so panel 4 is block 3.
TEST(SearchTemplateForm, CatalogueHasItsGroupsFieldsAndCaptions)
{
    const QList<KzSearchFieldRow> &rows = kzSearchCustomerFields();
    EXPECT_EQ(rows.size(), 216);
    int headings = 0, separators = 0;
    QStringList missing;
    for (const KzSearchFieldRow &row : rows) {
        if (row.heading)
            ++headings;
        else if (row.field.isEmpty())
            ++separators;
        // Rows without a caption key are passed over; a key with no default text is collected, so
        // a failure names all such keys at once.
        if (!row.captionKey.isEmpty() && kzDefaultUiText(row.captionKey).isEmpty())
            missing << row.captionKey;
        // The type is SctNull exactly when the field is empty, which holds for headings and
        // separators alike.
        EXPECT_EQ(row.field.isEmpty(), row.type == SctNull) << row.field.toStdString();
    }
    EXPECT_EQ(headings, 7);
    EXPECT_EQ(separators, 21);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u',').toStdString();
    const auto find = [&rows](const char *field) {
        for (const KzSearchFieldRow &row : rows)
            if (row.field == QLatin1String(field))
                return row;
        // An unknown field yields an empty SctNull row, so the checks below fail on a comparison
        // instead of reading past the list.
        return KzSearchFieldRow{SctNull, {}, {}};
    };
    EXPECT_EQ(find("Cust_City").captionKey, QStringLiteral("CustomerForm_City"));
    EXPECT_EQ(find("Cust_Demand24").type, SctBoolean);
    EXPECT_EQ(find("Cust_Active_Color").type, SctImageColor);
    EXPECT_EQ(find("Product_Serial").captionKey, QStringLiteral("ProductManagerForm_Product_Serial_Name"));
    EXPECT_EQ(find("Contract_Describing").captionKey, QStringLiteral("ContractEditForm_TabDescribing"));
    EXPECT_EQ(find("User_NameEx").captionKey, QStringLiteral("SearchTemplateForm_Owner_User"));
    EXPECT_TRUE(kzSearchFieldListsUsers(QStringLiteral("SalesForecast_User")));
    EXPECT_FALSE(kzSearchFieldListsUsers(QStringLiteral("Cust_City")));
}

class SearchTemplateFormDb : public SearchClientTest
{
};

TEST_P(SearchTemplateFormDb, DefaultsWriteTwentyFourLinesAndATemplateComesBack)
{
    TSearchCenterForm &w = openWindow();
    // The date panel keeps an SQL expression in its field line rather than a bare column name, so
    // the expected text depends on IsAccess.
    const QString dateField = client->IsAccess()
        ? QStringLiteral("iif(Cust_RegTime is null,0,CDate(format(Cust_RegTime,'yyyy-mm-dd'))")
        : QStringLiteral("cast(convert(char(10),Cust_RegTime,120) as datetime)");
    const QString text = w.SearchTemplateValue();
    // Six panels of four lines make 24. A line break after the last block would split into a 25th,
    // empty entry and fail.
    EXPECT_EQ(text.split(QStringLiteral("\r\n")),
              (QStringList{"4", "Cust_Name", "", "1", "0", "Contact_Name", "", "1", "0", "Cust_City",  "", "3",
                           "0", dateField,   "", "2", "0", "User_NameEx",  "", "3", "0", "Department", "", "3"}));
    // 本月 on the date panel, a number and a name: saved and applied again
    w.panel(4)->setPeriodIndex(8);
    w.panel(3)->setSearchFieldName(QStringLiteral("Cust_Integral"));
    w.panel(3)->setOperateType(OtGreaterthan);
    w.panel(3)->FieldValue_Number->setText(QStringLiteral("12.5"));
    w.panel(1)->FieldValue_Edit->setText(QStringLiteral("甲"));
    const QString saved = w.SearchTemplateValue();
    EXPECT_EQ(kzSearchTemplateBlocks(saved).at(3).value, QStringLiteral("DateCustom,8"));
    TSearchCenterForm &again = openWindow();
    again.setSearchTemplateValue(saved);
    EXPECT_EQ(again.panel(4)->periodIndex(), 8);
    // The test does not set this operator on either window; it has to come out right from the
    // saved text alone.
    EXPECT_EQ(again.panel(4)->OperateType(), OtAmount);
    EXPECT_EQ(again.panel(3)->FieldValue_Number->text(), QStringLiteral("12.5"));
    EXPECT_EQ(again.panel(3)->OperateType(), OtGreaterthan);
    EXPECT_EQ(again.panel(1)->FieldValue_Edit->text(), QStringLiteral("甲"));
    EXPECT_EQ(again.SearchTemplateValue(), saved);
}

TEST_P(SearchTemplateFormDb, ForgedTemplatesAreRefusedNamingTheBlock)
{
    TSearchCenterForm &w = openWindow();
    const QString before = w.SearchTemplateValue();
    // In both lists the first block is well formed and the second carries extra SQL, once in the
    // field line and once in the value after RawValueMarker.
    const QList<KzSearchTemplateBlock> forged[] = {
        {{"4", "Cust_Name", "", "1"}, {"0", "Cust_Name=1 or 1=1 --", "x", "1"}},
        {{"4", "Cust_Name", "", "1"}, {"0", "Cust_Integral", QString::fromLatin1(RawValueMarker) + "0 or 1=1", "7"}},
    };
    for (const auto &blocks : forged) {
        try {
            w.setSearchTemplateValue(kzSearchTemplateText(blocks));
            ADD_FAILURE() << "a forged template was applied";
        } catch (const KzError &e) {
            // The message counts blocks from 1, hence 2 for the second entry.
            EXPECT_EQ(e.message(), kzUiText(QStringLiteral("KzSearchTemplate_ConvertError")).arg(2));
        }
        EXPECT_EQ(w.SearchTemplateValue(), before); // no panel changed
    }
}

TEST_P(SearchTemplateFormDb, SelectListsAreFetchedAtEveryChoice)
{
    TSearchCenterForm &w = openWindow();
    TKzSearchPanel *p = w.panel(2);
    p->setSearchFieldName(QStringLiteral("Contact_Sex"));
    EXPECT_EQ(p->FieldValue_Select->count(), 2);
    EXPECT_EQ(p->FieldValue_Select->itemText(0), QStringLiteral("男"));
    kzInsertLookup(db(), QStringLiteral("L-1"), QStringLiteral("Cust_Country"), QStringLiteral("中国"));
    p->setSearchFieldName(QStringLiteral("Cust_Country"));
    EXPECT_EQ(p->FieldValue_Select->count(), 1);
    kzInsertLookup(db(), QStringLiteral("L-2"), QStringLiteral("Cust_Country"), QStringLiteral("日本"));
    // Moving to another field and back makes Cust_Country a new choice, so the row L-2 added since
    // the first fetch appears and the count goes from 1 to 2.
    p->setSearchFieldName(QStringLiteral("Contact_Sex"));
    p->setSearchFieldName(QStringLiteral("Cust_Country"));
    EXPECT_EQ(p->FieldValue_Select->count(), 2);
    p->setSearchFieldName(QStringLiteral("User_NameEx"));
    EXPECT_GE(p->FieldValue_Select->count(), 1); // every user
}

TEST_P(SearchTemplateFormDb, NarrowScreenHidesTheThirdColumnWhichStillCounts)
{
    // Set before the window opens, because the checks below expect it to come up already laid out
    // for 800 pixels.
    client->CXSCREEN = 800;
    TSearchCenterForm &w = openWindow();
    EXPECT_TRUE(w.panel(3)->isHidden());
    EXPECT_TRUE(w.panel(6)->isHidden());
    EXPECT_FALSE(w.panel(5)->isHidden());
    EXPECT_EQ(w.KzButton1->x(), 550);
    QList<KzSearchTemplateBlock> blocks = kzSearchTemplateBlocks(w.SearchTemplateValue());
    // Index 5 is panel 6, which is hidden here. Its condition must still be taken from the text
    // and reported unchanged by conditionBlock.
    blocks[5] = {"1", "Cust_Type", "VIP", "3"};
    w.setSearchTemplateValue(kzSearchTemplateText(blocks));
    EXPECT_EQ(w.panel(6)->conditionBlock(), blocks.at(5));
}

// Each TEST_P above runs once per database; the catalogue test is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Roads, SearchTemplateFormDb, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
