// The condition panel as a user works it: the editors by kind, the three
// interplay rules, reading and applying values.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "client/search/KzSearchPanel.h"
#include "client/widgets/KzDateEdit.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"

namespace {

const QString kMarker = QString::fromLatin1(RawValueMarker);

// A panel over a few fields of each kind, owned by the test.
struct PanelFixture
{
    PanelFixture(bool jet = false)
    {
        panel.IsAccess = jet;
        panel.setDateCustom(true);
        add(SctString, "Cust_Name");
        add(SctDate, "Cust_RegTime");
        add(SctNumber, "Cust_Integral");
        add(SctBoolean, "Cust_Demand1");
        add(SctSelect, "Contact_Sex");
        add(SctImageState, "Cust_Active_State");
        add(SctImageColor, "Cust_Active_Color");
        add(SctNull, "");
    }
    void add(TSearchConditionType type, const char *field)
    {
        auto *c = new TSearchCondition(&owner);
        c->SearchConditionType = type;
        c->SearchFieldName = QString::fromLatin1(field);
        c->SearchFieldCaption = c->SearchFieldName.isEmpty() ? QStringLiteral("   --------") : c->SearchFieldName;
        panel.AddSearchCondition(c);
    }
    QObject owner;
    TKzSearchPanel panel;
};

} // namespace

TEST(KzSearchPanel, EditorsAndComparisonsFollowTheField)
{
    PanelFixture f;
    TKzSearchPanel &p = f.panel;
    EXPECT_EQ(p.size(), QSize(269, 26));
    p.setSearchFieldName(QStringLiteral("Cust_RegTime"));
    EXPECT_FALSE(p.FieldValue_Date->isHidden());
    EXPECT_FALSE(p.FieldValue_DateReg->isHidden());
    EXPECT_TRUE(p.FieldValue_Edit->isHidden());
    EXPECT_EQ(p.Operate->count(), 4);
    EXPECT_EQ(p.FieldValue_Date->geometry(), QRect(149, 3, 76, 21));
    p.setSearchFieldName(QStringLiteral("Cust_Integral"));
    EXPECT_FALSE(p.FieldValue_Number->isHidden());
    EXPECT_TRUE(p.FieldValue_DateReg->isHidden());
    p.setSearchFieldName(QStringLiteral("Cust_Demand1"));
    EXPECT_FALSE(p.FieldValue_Check->isHidden());
    EXPECT_EQ(p.FieldValue_Check->text(), QStringLiteral("Cust_Demand1"));
    EXPECT_EQ(p.Operate->count(), 1);
    // the select list is asked for at each choice
    int asked = 0;
    QObject::connect(&p, &TKzSearchPanel::OnChangeConditionSelect, [&](TKzSearchPanel *panel) {
        ++asked;
        panel->GetCurrentSearchCondition()->SearchFieldSelectList = {QStringLiteral("男"), QStringLiteral("女")};
    });
    p.setSearchFieldName(QStringLiteral("Contact_Sex"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(p.FieldValue_Select->count(), 2);
    EXPECT_TRUE(p.FieldValue_Select->isEditable());
    // without the period list the date box takes the select box's width
    PanelFixture g;
    g.panel.setDateCustom(false);
    g.panel.setSearchFieldName(QStringLiteral("Cust_RegTime"));
    EXPECT_EQ(g.panel.FieldValue_Date->width(), 120);
    EXPECT_TRUE(g.panel.FieldValue_DateReg->isHidden());
}

TEST(KzSearchPanel, DatePeriodAndComparisonKeepEachOtherConsistent)
{
    PanelFixture f;
    TKzSearchPanel &p = f.panel;
    p.setSearchFieldName(QStringLiteral("Cust_RegTime"));
    p.setOperateType(OtGreaterthan);
    p.FieldValue_Date->setDate(QDate(2026, 5, 1));
    // a period clears the date and means "equal"
    p.setPeriodIndex(8);
    EXPECT_TRUE(p.FieldValue_Date->isNull());
    EXPECT_EQ(p.OperateType(), OtAmount);
    EXPECT_EQ(
        p.conditionBlock(),
        (KzSearchTemplateBlock{"0", "cast(convert(char(10),Cust_RegTime,120) as datetime)", "DateCustom,8", "2"}));
    // typing a date drops the period
    p.FieldValue_Date->setDate(QDate(2026, 5, 2));
    EXPECT_EQ(p.periodIndex(), 0);
    // "greater" drops a period too
    p.setPeriodIndex(4);
    p.setOperateType(OtGreaterthan);
    EXPECT_EQ(p.periodIndex(), 0);
    EXPECT_EQ(p.GetStartDate(QDate(2026, 5, 15)), QString());
    p.setPeriodIndex(4);
    EXPECT_EQ(p.GetStartDate(QDate(2024, 3, 31)), QStringLiteral("2024-02-01"));
    EXPECT_EQ(p.GetEndDate(QDate(2024, 3, 31)), QStringLiteral("2024-02-29"));
}

TEST(KzSearchPanel, ValuesReadAndAppliedByKind)
{
    PanelFixture jet(true);
    TKzSearchPanel &p = jet.panel;
    p.setSearchFieldName(QStringLiteral("Cust_RegTime"));
    p.setOperateType(OtGreaterthan);
    p.FieldValue_Date->setDate(QDate(2024, 5, 1));
    EXPECT_EQ(p.SearchFieldName(),
              QStringLiteral("iif(Cust_RegTime is null,0,CDate(format(Cust_RegTime,'yyyy-mm-dd'))"));
    EXPECT_EQ(p.SearchFieldValue(), kMarker + QStringLiteral("CDate('2024-05-01'))"));
    // a stored SQL Server date is taken on Jet too
    p.FieldValue_Date->clearDate();
    p.setSearchFieldValue(QStringLiteral("2024-06-02"));
    EXPECT_EQ(p.FieldValue_Date->date(), QDate(2024, 6, 2));
    // an unreadable one leaves the box as it was
    p.setSearchFieldValue(QStringLiteral("nonsense"));
    EXPECT_EQ(p.FieldValue_Date->date(), QDate(2024, 6, 2));
    // writing the SQL Server form on Jet finds no field: the choice stays
    p.setSearchFieldName(QStringLiteral("Cust_Name"));
    p.setSearchFieldName(QStringLiteral("cast(convert(char(10),Cust_RegTime,120) as datetime)"));
    EXPECT_EQ(p.GetCurrentSearchCondition()->SearchFieldName, QStringLiteral("Cust_Name"));

    PanelFixture server;
    TKzSearchPanel &q = server.panel;
    q.setSearchFieldName(QStringLiteral("cast(convert(char(10),Cust_RegTime,120) as datetime)"));
    EXPECT_EQ(q.GetCurrentSearchCondition()->SearchFieldName, QStringLiteral("Cust_RegTime"));
    q.setSearchFieldName(QStringLiteral("Cust_Integral"));
    q.setSearchFieldValue(kMarker + QStringLiteral("12.5"));
    EXPECT_EQ(q.FieldValue_Number->text(), QStringLiteral("12.5"));
    EXPECT_EQ(q.SearchFieldValue(), kMarker + QStringLiteral("12.5"));
    q.FieldValue_Number->setText(QStringLiteral("1.2.3"));
    try {
        q.SearchFieldValue();
        ADD_FAILURE() << "1.2.3 read as a number";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("请输入一个有效的数值！"));
    }
    EXPECT_EQ(q.FieldValue_Number->text(), QStringLiteral("1.2.3")); // the panel keeps what was typed
    // an unticked check box still takes part
    q.setSearchFieldName(QStringLiteral("Cust_Demand1"));
    EXPECT_EQ(q.conditionBlock(), (KzSearchTemplateBlock{"0", "Cust_Demand1", "False", "4"}));
    q.setSearchFieldValue(QStringLiteral("True"));
    EXPECT_TRUE(q.FieldValue_Check->isChecked());
    // no state: -1 (takes part, matches nothing); no colour: nothing
    q.setSearchFieldName(QStringLiteral("Cust_Active_State"));
    EXPECT_EQ(q.SearchFieldValue(), QStringLiteral("-1"));
    q.setSearchFieldName(QStringLiteral("Cust_Active_Color"));
    EXPECT_EQ(q.SearchFieldValue(), QString());
    q.setSearchFieldValue(q.FieldValue_ImageColor->itemData(2).toString());
    EXPECT_EQ(q.FieldValue_ImageColor->currentIndex(), 2);
    // a heading offers no comparison and is stored as "like"
    q.FieldName->setCurrentIndex(q.FieldName->count() - 1);
    EXPECT_EQ(q.conditionBlock(), (KzSearchTemplateBlock{"4", "", "", "8"}));
    // a comparison the list lacks chooses none, which reads as "like"
    q.setSearchFieldName(QStringLiteral("Cust_Demand1"));
    q.setOperateType(OtGreaterthan);
    EXPECT_EQ(q.OperateType(), OtLike);
}
