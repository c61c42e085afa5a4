/*
 * Tests the picker that sets a customer's country, province and city from linked lists, and the
 * dialog that edits one level of those lists. Each test works on a workstation with its own
 * database, which Places fills with Lookup rows where a child carries its parent's key in Entry.
 * Customer holds the three fields in memory; openPicker hands them to the form and shows it. The
 * test then drives combo boxes and buttons and reads back the lists, the fields or the table. The
 * Customer and the workstation are declared before the form, so they outlive it.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "client/core/KzUiText.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/LookupEdit.h"
#include "client/widgets/Select_City.h"
#include "client/widgets/SetSelect_City.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "client/widgets/tests/LookupTestSupport.h"
#include "common/dataset/KzField.h"

namespace {

// The items of a list, sorted: the rows come in the database's order.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    out.sort();
    return out;
}

// Expected lists pass through the same sort as items(), because Chinese texts sort by character
// code and not in the order a test writes them.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The customer's three fields.
struct Customer
{
    KzDataSet data;
    Customer(const QString &country, const QString &province, const QString &city)
    {
        data.CreateDataSet({KzFieldDef{QStringLiteral("Cust_Country"), KzFieldType::String, 100},
                            KzFieldDef{QStringLiteral("Cust_Province"), KzFieldType::String, 100},
                            KzFieldDef{QStringLiteral("Cust_City"), KzFieldType::String, 100}});
        data.Append();
        data.FieldByName(QStringLiteral("Cust_Country")).setAsString(country);
        data.FieldByName(QStringLiteral("Cust_Province")).setAsString(province);
        data.FieldByName(QStringLiteral("Cust_City")).setAsString(city);
        // Post ends the insert, so a test starts with the dataset in Browse; the Cancel case
        // relies on this when it checks the state.
        data.Post();
    }
    // The pointer leads into data, so it is good only as long as this Customer lives.
    KzField *field(const char *name) { return &data.FieldByName(QString::fromLatin1(name)); }
    QString value(const char *name) { return field(name)->AsString(); }
};

// China: Guangdong (Shenzhen, Guangzhou) and Hainan; Japan: Tokyo; a
// "Taiwan" province under each of two countries; Korea without provinces.
struct Places
{
    QString china, japan, korea, guangdong, hainan;
    explicit Places(LookupWorkstation &w)
    {
        // Countries are the top level: addLookup gets no entry and stores null there. Parents have
        // to be inserted before their children, since the key returned here becomes the child's
        // Entry.
        china = w.addLookup(QStringLiteral("Cust_Country"), QStringLiteral("中国"));
        japan = w.addLookup(QStringLiteral("Cust_Country"), QStringLiteral("日本"));
        korea = w.addLookup(QStringLiteral("Cust_Country"), QStringLiteral("韩国"));
        guangdong = w.addLookup(QStringLiteral("Cust_Province_1"), QStringLiteral("广东"), china);
        hainan = w.addLookup(QStringLiteral("Cust_Province_1"), QStringLiteral("海南"), china);
        // Two rows share this text but have different keys, and each has one city of its own. A
        // city list chosen by the province's text instead of its key would mix the two.
        const QString same1 = w.addLookup(QStringLiteral("Cust_Province_1"), QStringLiteral("同名省"), china);
        w.addLookup(QStringLiteral("Cust_Province_1"), QStringLiteral("东京"), japan);
        const QString same2 = w.addLookup(QStringLiteral("Cust_Province_1"), QStringLiteral("同名省"), japan);
        w.addLookup(QStringLiteral("Cust_City_1"), QStringLiteral("深圳"), guangdong);
        w.addLookup(QStringLiteral("Cust_City_1"), QStringLiteral("广州"), guangdong);
        w.addLookup(QStringLiteral("Cust_City_1"), QStringLiteral("海口"), hainan);
        w.addLookup(QStringLiteral("Cust_City_1"), QStringLiteral("中国的同名市"), same1);
        w.addLookup(QStringLiteral("Cust_City_1"), QStringLiteral("日本的同名市"), same2);
    }
};

// A null field stands for a picker opened without that level. The fields are set before show(),
// which reads them to fill and select the lists. show() does not block, so the test can go on
// working the form.
std::unique_ptr<TSelect_CityForm> openPicker(Customer &c, bool withProvince = true, bool withCity = true)
{
    std::unique_ptr<TSelect_CityForm> form(CreateForm<TSelect_CityForm>());
    form->Field_Country = c.field("Cust_Country");
    form->Field_Province = withProvince ? c.field("Cust_Province") : nullptr;
    form->Field_City = withCity ? c.field("Cust_City") : nullptr;
    form->show();
    return form;
}

} // namespace

class SelectCity : public ::testing::Test
{
protected:
    void SetUp() override { w.loginAsSystem(); }
    // Members are built in this order and destroyed in reverse: Places needs the workstation's
    // database, and the log gives up the message hooks before the workstation goes. The rows are
    // written over a separate connection, so they need no login and can precede SetUp.
    LookupWorkstation w;
    Places places{w};
    MessageLog log;
};

TEST_F(SelectCity, ShowSelectsTheFieldsValuesInTheLinkedLists)
{
    Customer c(QStringLiteral("中国"), QStringLiteral("广东"), QStringLiteral("广州"));
    auto form = openPicker(c);
    EXPECT_EQ(items(form->Edit_Country),
              sorted(QStringList{QStringLiteral("中国"), QStringLiteral("日本"), QStringLiteral("韩国")}));
    EXPECT_EQ(form->Edit_Country->currentText(), QStringLiteral("中国"));
    EXPECT_EQ(items(form->Edit_Province),
              sorted(QStringList{QStringLiteral("广东"), QStringLiteral("海南"), QStringLiteral("同名省")}));
    EXPECT_EQ(form->Edit_Province->currentText(), QStringLiteral("广东"));
    // The province's refill at show does not fill the cities; opening the
    // empty city list does.
    EXPECT_EQ(form->Edit_City->count(), 0);
    form->Edit_City->showPopup();
    form->Edit_City->hidePopup();
    EXPECT_EQ(items(form->Edit_City), sorted(QStringList{QStringLiteral("深圳"), QStringLiteral("广州")}));
    // No city was picked in this test; the selection comes from the customer's field once the list
    // is filled.
    EXPECT_EQ(form->Edit_City->currentText(), QStringLiteral("广州"));
    EXPECT_EQ(form->windowTitle(), kzUiText(QStringLiteral("Select_CityForm_Caption")));
    kzGrabWidget(form.get(), QStringLiteral("select-city"));
    EXPECT_TRUE(log.shown.isEmpty()) << log.shown.join(u'|').toStdString();
}

// Another country lists its own provinces only (a name under two countries
// under each), and leaves the city list as it was; the user's province
// change refills the cities of that very province.
TEST_F(SelectCity, CountryChangeRefillsProvincesOnlyAndProvinceChangeTheCities)
{
    // Starting on the shared name makes the step to Guangdong a real index change; a combo box
    // signals nothing when its current index is set again.
    Customer c(QStringLiteral("中国"), QStringLiteral("同名省"), QString());
    auto form = openPicker(c);
    form->Edit_Province->setCurrentIndex(form->Edit_Province->findText(QStringLiteral("广东")));
    EXPECT_EQ(items(form->Edit_City), sorted(QStringList{QStringLiteral("深圳"), QStringLiteral("广州")}));

    form->Edit_Country->setCurrentIndex(form->Edit_Country->findText(QStringLiteral("日本")));
    EXPECT_EQ(items(form->Edit_Province), sorted(QStringList{QStringLiteral("东京"), QStringLiteral("同名省")}));
    // The selection matches the value the customer's field was created with, not Guangdong, which
    // was picked just before.
    EXPECT_EQ(form->Edit_Province->currentText(), QStringLiteral("同名省"));
    EXPECT_EQ(items(form->Edit_City), sorted(QStringList{QStringLiteral("深圳"), QStringLiteral("广州")}));

    // The shared name is already current, so choosing it again would signal nothing. Clearing the
    // selection first turns the next line into a change that refills the cities.
    form->Edit_Province->setCurrentIndex(-1);
    form->Edit_Province->setCurrentIndex(form->Edit_Province->findText(QStringLiteral("同名省")));
    EXPECT_EQ(items(form->Edit_City), QStringList{QStringLiteral("日本的同名市")});

    form->Edit_Country->setCurrentIndex(form->Edit_Country->findText(QStringLiteral("韩国")));
    EXPECT_EQ(form->Edit_Province->count(), 0);
}

TEST_F(SelectCity, FromTheProvinceFieldNoCityListShows)
{
    Customer c(QStringLiteral("中国"), QStringLiteral("海南"), QStringLiteral("海口"));
    auto form = openPicker(c, true, false);
    EXPECT_FALSE(form->Edit_City->isVisible());
    EXPECT_FALSE(form->Label_City->isVisible());
    EXPECT_FALSE(form->Button_City->isVisible());
    EXPECT_TRUE(form->Button_Province->isVisible());
    kzGrabWidget(form.get(), QStringLiteral("select-city-province-only"));
    form->Edit_Province->setCurrentIndex(form->Edit_Province->findText(QStringLiteral("广东")));
    form->Button_OK->click();
    EXPECT_EQ(c.value("Cust_Province"), QStringLiteral("广东"));
    // With no city field given, OK leaves the old city in place even though it belongs to Hainan
    // and the province is now Guangdong.
    EXPECT_EQ(c.value("Cust_City"), QStringLiteral("海口"));
}

// OK writes the texts of the lists into the fields given; Cancel writes
// nothing.
TEST_F(SelectCity, OkWritesTheChoiceAndCancelNothing)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Customer c(QStringLiteral("中国"), QStringLiteral("广东"), QStringLiteral("深圳"));
        auto form = openPicker(c);
        form->Edit_Province->setCurrentIndex(form->Edit_Province->findText(QStringLiteral("海南")));
        // The province has to change first: Haikou enters the city list only through that refill,
        // and before it findText would return -1.
        form->Edit_City->setCurrentIndex(form->Edit_City->findText(QStringLiteral("海口")));
        (ok ? form->Button_OK : form->Button_Cancel)->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(c.value("Cust_Province"), ok ? QStringLiteral("海南") : QStringLiteral("广东"));
        EXPECT_EQ(c.value("Cust_City"), ok ? QStringLiteral("海口") : QStringLiteral("深圳"));
        // OK leaves the record in Edit, so the written values are not yet posted and that remains
        // to the caller. Cancel never takes the record out of Browse.
        EXPECT_EQ(c.data.State(), ok ? KzDataSetState::Edit : KzDataSetState::Browse);
    }
}

// A country without provinces: "..." adds one under it, the list shows it,
// and the choice made in the editing dialog stands in the field.
TEST_F(SelectCity, TheProvinceButtonAddsProvincesUnderTheCountry)
{
    Customer c(QStringLiteral("韩国"), QString(), QString());
    auto form = openPicker(c);
    EXPECT_EQ(form->Edit_Province->count(), 0);
    QString title;
    // Handlers are set up before the click that opens their dialog, as a modal dialog holds up the
    // click until it closes. The inner one is therefore registered inside the outer one, ahead of
    // the add button's click.
    whenModalShowsOnce<TSetSelect_CityForm>([&title](TSetSelect_CityForm *level) {
        title = level->windowTitle();
        EXPECT_EQ(level->KzGrid1->dataSet()->RecordCount(), 0);
        whenModalShowsOnce<TLookupEditForm>([](TLookupEditForm *edit) {
            typeText(edit->KzDBEdit1, QStringLiteral("首尔"));
            edit->KzButton1->click();
        });
        level->KzButton1->click();
        kzGrabWidget(level, QStringLiteral("set-select-city"));
        level->KzButton4->click(); // Select
    });
    form->Button_Province->click();
    EXPECT_EQ(title, QStringLiteral("设置韩国的省份信息"));
    // The new row must carry Korea's key, which shows that the dialog linked it to the parent it
    // was opened for.
    EXPECT_EQ(w.column(QStringLiteral("select Entry from Lookup where FieldValue = '首尔'")),
              QStringList{places.korea});
    EXPECT_EQ(items(form->Edit_Province), QStringList{QStringLiteral("首尔")});
    EXPECT_EQ(form->Edit_Province->currentText(), QStringLiteral("首尔"));
    form->Button_Cancel->click();
    // Cancel keeps the value the editing dialog wrote.
    EXPECT_EQ(c.value("Cust_Province"), QStringLiteral("首尔"));
    EXPECT_TRUE(log.shown.isEmpty()) << log.shown.join(u'|').toStdString();
}

// The level dialog lists the children of its parent; Refresh lists the whole
// level; a province with cities cannot be deleted.
TEST_F(SelectCity, TheLevelDialogListsOneParentsRowsAndGuardsDeletes)
{
    std::unique_ptr<TSetSelect_CityForm> level(CreateForm<TSetSelect_CityForm>());
    // Level and parent are set before show(), which lists by both: China has three provinces,
    // while the whole level has five with Japan's two.
    level->setLookupFieldName(QStringLiteral("Cust_Province_1"));
    level->parentid = places.china;
    level->show();
    EXPECT_EQ(level->KzGrid1->dataSet()->RecordCount(), 3);
    // The delete button acts on the current row of the client's shared LookupDataSet, so the
    // cursor is moved to Guangdong, which has cities. ASSERT stops the test if the row is not
    // found, before another row could be deleted.
    ASSERT_TRUE(w.client->LookupDataSet.Locate(QStringLiteral("FieldValue"), QStringLiteral("广东")));
    // Answering Yes makes sure that the row is not kept merely because a question was declined.
    log.answer = KzClientMessages::Yes;
    level->KzButton3->click();
    EXPECT_EQ(log.shown, QStringList{kzUiText(QStringLiteral("LookupForm_CannotDelete"))});
    level->Button_Refresh->click();
    EXPECT_EQ(level->KzGrid1->dataSet()->RecordCount(), 5);
    level->close();
    // Counted over a separate connection, so this checks the stored rows and not the dialog's view
    // of them.
    EXPECT_EQ(w.column(QStringLiteral("select count(*) from Lookup where FieldName = 'Cust_Province_1'")),
              QStringList{QStringLiteral("5")});
}

// Stands outside the SelectCity fixture because that one logs in as the system user; the clerk has
// to be logged in before the picker opens.
TEST(SelectCityRights, WithoutTheBaseDataRightNoEditingButtons)
{
    LookupWorkstation w;
    w.loginAsClerk();
    Places places(w);
    MessageLog log;
    Customer c(QStringLiteral("中国"), QStringLiteral("广东"), QStringLiteral("深圳"));
    auto form = openPicker(c);
    EXPECT_FALSE(form->Button_Province->isVisible());
    EXPECT_FALSE(form->Button_City->isVisible());
    EXPECT_TRUE(form->Edit_City->isVisible());
    form->Edit_Province->setCurrentIndex(form->Edit_Province->findText(QStringLiteral("海南")));
    form->Button_OK->click();
    EXPECT_EQ(c.value("Cust_Province"), QStringLiteral("海南"));
    // The province change leaves no city selected, so OK writes an empty text over Shenzhen,
    // unlike the picker without a city field, which keeps the old value.
    EXPECT_EQ(c.value("Cust_City"), QString());
}
