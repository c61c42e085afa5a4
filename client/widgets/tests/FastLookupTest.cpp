#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "client/core/KzDataSource.h"
#include "client/widgets/FastLookup.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "client/widgets/tests/LookupTestSupport.h"
#include "common/dataset/KzField.h"

namespace {

// An edit dialog with two name boxes bound to a customer-like dataset; each
// box's change handler asks for the popup, as the edit dialogs do.
struct NameDialog
{
    QDialog window;
    KzDataSet data;
    KzDataSource source{&data};
    TKzDBButtonEdit *box = nullptr;
    TKzDBButtonEdit *other = nullptr;
    QLineEdit *plain = nullptr;
    int changes = 0; // calls of the box's own change handler

    explicit NameDialog(TFastLookupType type = fltCustomer)
    {
        data.CreateDataSet({KzFieldDef{QStringLiteral("Cust_Name"), KzFieldType::String, 200},
                            KzFieldDef{QStringLiteral("Other_Name"), KzFieldType::String, 200}});
        data.Append();
        data.Post();
        box = new TKzDBButtonEdit(&window);
        other = new TKzDBButtonEdit(&window);
        plain = new QLineEdit(&window);
        box->setDataBinding(&source, QStringLiteral("Cust_Name"));
        other->setDataBinding(&source, QStringLiteral("Other_Name"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        layout->addWidget(plain);
        for (TKzDBButtonEdit *b : {box, other})
            QObject::connect(b, &QLineEdit::textChanged, b, [b, type, this] {
                ++changes;
                TFastLookupForm::SetType(b, type);
            });
        window.resize(300, 160);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    ~NameDialog() { TFastLookupForm::CloseSelf(); }
};

// Counts the searches the popup runs.
struct SearchLog
{
    QStringList keys;
    QMetaObject::Connection connection;
    void watch()
    {
        if (TFastLookupForm *popup = TFastLookupForm::Instance())
            connection = QObject::connect(popup, &TFastLookupForm::Searched, [this](const QString &k) { keys << k; });
    }
    ~SearchLog() { QObject::disconnect(connection); }
};

void addCustomers(LookupWorkstation &w, const QString &owner, const QString &prefix, int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("('%1', '%2%3', '%4')")
                    .arg(NewGUIDText(), prefix)
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(owner);
    w.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_ID) values ") + rows.join(u','));
}

bool popupHasRows(int rows)
{
    TFastLookupForm *popup = TFastLookupForm::Instance();
    return popup && popup->ClientDataSet1.Active() && popup->ClientDataSet1.RecordCount() == rows;
}

} // namespace

class FastLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w.loginAsSystem();
        addCustomers(w, TDM_ClientForm::SystemUserID(), QStringLiteral("华南客户"), 50);
        addCustomers(w, kClerkUser, QStringLiteral("华北客户"), 5);
    }
    LookupWorkstation w;
    MessageLog log;
};

// Two keys within 200 ms search once, for the text as typed; with SelectNum
// 20 and 50 matching customers 20 are listed.
TEST_F(FastLookup, TypingSearchesOnceAfterTheLastKeyAndListsSelectNumRows)
{
    NameDialog d;
    typeText(d.box, QStringLiteral("华")); // opens the popup and arms a search
    SearchLog searches;
    searches.watch();
    ASSERT_NE(TFastLookupForm::Instance(), nullptr);
    typeText(d.box, QStringLiteral("南"));
    EXPECT_TRUE(searches.keys.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !searches.keys.isEmpty(); }));
    QTest::qWait(250);
    EXPECT_EQ(searches.keys, QStringList{QStringLiteral("华南")});
    EXPECT_TRUE(popupHasRows(20));
    EXPECT_TRUE(log.shown.isEmpty()) << log.shown.join(u'|').toStdString();
    kzGrabWidget(TFastLookupForm::Instance(), QStringLiteral("fastlookup-popup"));
}

// The popup lists the user's own customers, those shared with the user and
// those of the users in the data scope of the user's group; SelectNum bounds
// the list.
TEST_F(FastLookup, ListsWhatTheUserMaySeeUpToSelectNum)
{
    w.setOption(QStringLiteral("SelectNum"), QString(), QStringLiteral("3"));
    w.loginAsClerk();
    NameDialog d;
    typeText(d.box, QStringLiteral("华"));
    ASSERT_TRUE(waitUntil([] { return popupHasRows(3); }));
    TFastLookupForm::CloseSelf();

    w.setOption(QStringLiteral("SelectNum"), QString(), QStringLiteral("100"));
    w.client->InitData();
    // One southern customer shared with the clerk.
    w.exec(QStringLiteral("insert into Cust_User_List (Cust_User_List_ID, Cust_ID, User_ID) select '%1', Cust_ID, '%2' "
                          "from Customers where Cust_Name = '华南客户07'")
               .arg(NewGUIDText(), kClerkUser));
    d.box->clear();
    typeText(d.box, QStringLiteral("客户"));
    ASSERT_TRUE(waitUntil([] { return popupHasRows(6); }));
    // The clerks' group sees the system user's customers too.
    w.exec(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) values "
                          "('%1', '%2', '%3')")
               .arg(NewGUIDText(), TDM_ClientForm::SystemUserID(), kClerkGroup));
    QTest::keyClick(d.box, Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([] { return popupHasRows(55); }));
}

TEST_F(FastLookup, PopupShowsFiftyPixelsUnderTheBox)
{
    NameDialog d;
    typeText(d.box, QStringLiteral("华"));
    TFastLookupForm *popup = TFastLookupForm::Instance();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->pos(), d.box->mapToGlobal(QPoint(0, d.box->height() + 50)));
    EXPECT_TRUE(popup->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(d.box->property(TFastLookupForm::OpenMark).toBool());
}

// Deleting the whole text closes the popup; the box keeps only its own
// behaviour: no mark, no watch, a later change opens a new popup.
TEST_F(FastLookup, EmptyTextClosesThePopupAndGivesTheBoxItsBehaviourBack)
{
    NameDialog d;
    typeText(d.box, QStringLiteral("华"));
    QPointer<TFastLookupForm> popup = TFastLookupForm::Instance();
    ASSERT_TRUE(popup);
    QTest::keyClick(d.box, Qt::Key_Backspace);
    EXPECT_EQ(TFastLookupForm::Instance(), nullptr);
    EXPECT_FALSE(d.box->property(TFastLookupForm::OpenMark).isValid());
    ASSERT_TRUE(waitUntil([&] { return popup.isNull(); }));
    const int before = d.changes;
    QTest::keyClick(d.box, Qt::Key_Down); // no popup's watch on the box any more
    EXPECT_EQ(TFastLookupForm::Instance(), nullptr);
    typeText(d.box, QStringLiteral("北"));
    EXPECT_EQ(d.changes, before + 1);
    EXPECT_NE(TFastLookupForm::Instance(), nullptr);
}

TEST_F(FastLookup, ASecondBoxGetsNoPopupOfItsOwn)
{
    NameDialog d;
    typeText(d.box, QStringLiteral("华"));
    TFastLookupForm *popup = TFastLookupForm::Instance();
    ASSERT_NE(popup, nullptr);
    d.other->setText(QStringLiteral("华北"));
    EXPECT_EQ(TFastLookupForm::Instance(), popup);
    EXPECT_EQ(popup->bn, d.box);
    EXPECT_FALSE(d.other->property(TFastLookupForm::OpenMark).isValid());
}

// Enter on a row writes the name into the box's field and closes; a
// double-click on an empty result does nothing.
TEST_F(FastLookup, EnterTakesTheRowAndDoubleClickOnNothingDoesNothing)
{
    NameDialog d;
    typeText(d.box, QStringLiteral("没有这个名字"));
    TFastLookupForm *popup = TFastLookupForm::Instance();
    ASSERT_TRUE(waitUntil([] { return popupHasRows(0); }));
    Q_EMIT popup->KzGrid1->doubleClicked();
    EXPECT_EQ(TFastLookupForm::Instance(), popup);

    d.box->clear();
    typeText(d.box, QStringLiteral("华南客户1"));
    popup = TFastLookupForm::Instance();
    ASSERT_TRUE(waitUntil([] { return popupHasRows(10); }));
    popup->ClientDataSet1.Locate(QStringLiteral("Cust_Name"), QStringLiteral("华南客户13"));
    QTest::keyClick(popup->KzGrid1->view(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return TFastLookupForm::Instance() == nullptr; }));
    EXPECT_EQ(d.data.FieldByName(QStringLiteral("Cust_Name")).AsString(), QStringLiteral("华南客户13"));
    EXPECT_EQ(d.box->text(), QStringLiteral("华南客户13"));
    EXPECT_FALSE(d.box->property(TFastLookupForm::OpenMark).isValid());
}

TEST_F(FastLookup, DoubleClickTakesTheRow)
{
    NameDialog d;
    typeText(d.box, QStringLiteral("华南客户03"));
    TFastLookupForm *popup = TFastLookupForm::Instance();
    ASSERT_TRUE(waitUntil([] { return popupHasRows(1); }));
    Q_EMIT popup->KzGrid1->doubleClicked();
    EXPECT_EQ(TFastLookupForm::Instance(), nullptr);
    EXPECT_EQ(d.data.FieldByName(QStringLiteral("Cust_Name")).AsString(), QStringLiteral("华南客户03"));
}

// Leaving the box for another control closes the popup; so does the box's
// end, and Esc in the popup. Each way gives the box its behaviour back.
TEST_F(FastLookup, EveryWayOutRestoresTheBox)
{
    {
        NameDialog d;
        typeText(d.box, QStringLiteral("华"));
        ASSERT_NE(TFastLookupForm::Instance(), nullptr);
        d.plain->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(TFastLookupForm::Instance(), nullptr);
        EXPECT_FALSE(d.box->property(TFastLookupForm::OpenMark).isValid());
    }
    {
        NameDialog d;
        typeText(d.box, QStringLiteral("华"));
        TFastLookupForm *popup = TFastLookupForm::Instance();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, Qt::Key_Escape);
        EXPECT_EQ(TFastLookupForm::Instance(), nullptr);
        EXPECT_FALSE(d.box->property(TFastLookupForm::OpenMark).isValid());
    }
    {
        auto d = std::make_unique<NameDialog>();
        typeText(d->box, QStringLiteral("华"));
        ASSERT_NE(TFastLookupForm::Instance(), nullptr);
        delete d->box;
        EXPECT_EQ(TFastLookupForm::Instance(), nullptr);
    }
}

// Up on the first row goes back to the box; Down in the box goes on in the
// list.
TEST_F(FastLookup, DownAndUpMoveBetweenBoxAndList)
{
    NameDialog d;
    typeText(d.box, QStringLiteral("华南客户0"));
    TFastLookupForm *popup = TFastLookupForm::Instance();
    ASSERT_TRUE(waitUntil([] { return popupHasRows(10); }));
    QTest::keyClick(d.box, Qt::Key_Down);
    EXPECT_EQ(TFastLookupForm::Instance(), popup); // the popup stays open for the list
    popup->ClientDataSet1.First();
    QTest::keyClick(popup->KzGrid1->view(), Qt::Key_Up);
    EXPECT_EQ(TFastLookupForm::Instance(), popup);
    EXPECT_TRUE(d.box->hasFocus() || QApplication::focusWidget() == d.box);
}

// The three kinds search their own tables and columns.
TEST(FastLookupTypes, ChannelsAndSuppliersSearchTheirOwnLists)
{
    LookupWorkstation w;
    w.loginAsSystem();
    MessageLog log;
    const QString me = TDM_ClientForm::SystemUserID();
    w.exec(QStringLiteral("insert into Channel (Channel_ID, Channel_Name, User_ID) values ('%1', '华东渠道', '%2')")
               .arg(NewGUIDText(), me));
    w.exec(QStringLiteral("insert into Provide (Provide_ID, Provide_Name, User_ID) values ('%1', '华东供应商', '%2')")
               .arg(NewGUIDText(), me));
    for (const auto &[type, field, name] :
         {std::tuple{fltChannel, "Channel_Name", "华东渠道"}, std::tuple{fltProvide, "Provide_Name", "华东供应商"}}) {
        SCOPED_TRACE(field);
        NameDialog d(type);
        typeText(d.box, QStringLiteral("华东"));
        ASSERT_TRUE(waitUntil([] { return popupHasRows(1); }));
        TFastLookupForm *popup = TFastLookupForm::Instance();
        EXPECT_EQ(popup->FieldName, QString::fromLatin1(field));
        EXPECT_EQ(popup->ClientDataSet1.FieldByName(popup->FieldName).AsString(), QString::fromUtf8(name));
        TFastLookupForm::CloseSelf();
    }
    EXPECT_TRUE(log.shown.isEmpty()) << log.shown.join(u'|').toStdString();
}

// The search on both databases: SelectNum bounds the list, other users'
// customers stay out.
class FastLookupSearch : public ::testing::TestWithParam<TKzDBType>
{
};

TEST_P(FastLookupSearch, ListsSelectNumOfTheUsersOwnCustomers)
{
    if (GetParam() == TKzDBType::ADO)
        KZ_REQUIRE_POSTGRES();
    LookupWorkstation w(GetParam());
    w.loginAsSystem();
    addCustomers(w, TDM_ClientForm::SystemUserID(), QStringLiteral("华南客户"), 50);
    addCustomers(w, kClerkUser, QStringLiteral("华北客户"), 5);
    w.addLookup(QStringLiteral("Cust_Type"), QStringLiteral("O'Brien客户")); // not a customer: never listed
    MessageLog log;
    NameDialog d;
    typeText(d.box, QStringLiteral("客户"));
    ASSERT_TRUE(waitUntil([] { return popupHasRows(20); }));
    w.setOption(QStringLiteral("SelectNum"), QString(), QStringLiteral("100"));
    w.client->InitData();
    typeText(d.box, QStringLiteral("'"));
    ASSERT_TRUE(waitUntil([] { return popupHasRows(0); }));
    QTest::keyClick(d.box, Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([] { return popupHasRows(50); }));
    EXPECT_TRUE(log.shown.isEmpty()) << log.shown.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, FastLookupSearch, ::testing::Values(TKzDBType::Jet, TKzDBType::ADO),
                         [](const auto &info) { return info.param == TKzDBType::ADO ? "PostgreSQL" : "SQLite"; });
