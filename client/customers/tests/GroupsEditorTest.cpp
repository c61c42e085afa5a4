// The groups editor on a local SQLite file and on the throwaway PostgreSQL:
// ticks read from the three rows, OK storing the ticked lines in catalogue
// order (lines the catalogue no longer lists dropped) with one save and a
// tree rebuild, Cancel writing nothing, a failed save keeping nothing
// pending; over a stand-in manager of another type and over the customer
// manager, whose command only the system group may use.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "ShareTestSupport.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/SetCustomerGroup.h"
#include "client/customers/ShareCustomer.h"
#include "client/widgets/KzCheckListBox.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// A manager of channels as the channel module will offer it: its rows in a
// dataset of its own, fixed catalogues, a counted rebuild.
class StandInChannelHost : public IKzGroupTreeHost
{
public:
    // Loads the rows at once, so a new host is ready for Init. The host keeps only a reference to
    // the data access, which must outlive it.
    explicit StandInChannelHost(TDM_DataAccessForm &access) : m_access(access) { reload(); }
    void reload()
    {
        // Field names and values pair up by position: only rows with FieldName Channel_GroupInfo
        // come in, which are the three rows SetUp stores.
        rows.setData(m_access.GetData(QStringLiteral("DM_DataAccess_GetCustomField"), {QStringLiteral("FieldName")},
                                      {QStringLiteral("Channel_GroupInfo")}));
    }

    // Handed out by reference, so the editor works on this very dataset and a test can read its
    // pending changes once the dialog is gone.
    KzDataSet &GroupDataSet() override { return rows; }
    QString GroupFieldName() const override { return QStringLiteral("Channel_GroupInfo"); }
    QStringList MyGroupList() const override { return groups; }
    QStringList MyQueryList() const override { return queries; }
    QStringList SystemQueryList() const override { return {QStringLiteral("S1=s1")}; }
    QString MyGroupName() const override { return QStringLiteral("ChannelMyGroup"); }
    QString MyQueryName() const override { return QStringLiteral("ChannelMyQuery"); }
    QString SystemQueryName() const override { return QStringLiteral("ChannelSystemQuery"); }
    void RebuildTree() override { ++rebuilds; }

    KzDataSet rows;
    // The first entry borrows a name of the customer manager that has a UI text; G2 and G3 have
    // none, so both kinds of caption can be checked.
    QStringList groups{QStringLiteral("CustomerManagerForm_MyQueryAll=Region"), QStringLiteral("G2=Type"),
                       QStringLiteral("G3=Rate")};
    QStringList queries{QStringLiteral("Q1=q1"), QStringLiteral("Q2=q2")};
    int rebuilds = 0;

private:
    TDM_DataAccessForm &m_access;
};

class GroupsEditorTest : public ShareTestBase
{
protected:
    void SetUp() override
    {
        ShareTestBase::SetUp();
        // A return or a fatal failure inside the base SetUp ends only that call, so it has to be
        // asked for here; otherwise the rows would be written without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The stored order G3, G2 is the reverse of the catalogue's, GONE is in no catalogue and
        // the lines end in CR LF. A save that only copied the old text would therefore show.
        lookup(NewGUIDText(), QStringLiteral("Channel_GroupInfo"), QStringLiteral("ChannelMyGroup"),
               QStringLiteral("G3=Rate\r\nGONE=Old\r\nG2=Type"));
        lookup(NewGUIDText(), QStringLiteral("Channel_GroupInfo"), QStringLiteral("ChannelMyQuery"),
               QStringLiteral("Q2=q2"));
        lookup(NewGUIDText(), QStringLiteral("Channel_GroupInfo"), QStringLiteral("ChannelSystemQuery"),
               QStringLiteral("S1=s1"));
    }
    // Reads the row afresh from the database and not from the host's dataset, so unsaved edits
    // can't pass for stored ones. The count is checked with EXPECT because ASSERT can't be used in
    // a function that returns a value.
    QString storedEntry(const QString &fieldName, const QString &row)
    {
        KzDataSet rows;
        rows.setData(access->GetData(QStringLiteral("DM_DataAccess_GetCustomField"),
                                     {QStringLiteral("FieldName"), QStringLiteral("FieldValue")}, {fieldName, row}));
        EXPECT_EQ(rows.RecordCount(), 1);
        return rows.FieldByName(QStringLiteral("Entry")).AsString();
    }
    static QList<bool> ticks(KzCheckListBox *list)
    {
        QList<bool> out;
        for (int i = 0; i < list->count(); ++i)
            out << list->Checked(i);
        return out;
    }
};

TEST_P(GroupsEditorTest, InitListsTheCatalogueAndTicksWhatTheRowsName)
{
    StandInChannelHost host(*access);
    TSetCustomerGroupForm *form = CreateForm<TSetCustomerGroupForm>();
    form->Init(GTChannel, host);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("设置分组/查询"));
    EXPECT_EQ(form->PageControl->currentIndex(), 0);
    EXPECT_EQ(form->PageControl->tabText(2), QStringLiteral("系统查询"));
    ASSERT_EQ(form->MyGroup->count(), 3);
    // The caption is the UI text the entry names; an entry without one shows its name.
    EXPECT_EQ(form->MyGroup->item(0)->text(), QStringLiteral("全部客户"));
    EXPECT_EQ(form->MyGroup->item(1)->text(), QStringLiteral("G2"));
    // The row names G3, GONE and G2. Against the catalogue Region, G2, G3 this gives false, true,
    // true; GONE gets no line of its own.
    EXPECT_EQ(ticks(form->MyGroup), (QList<bool>{false, true, true}));
    EXPECT_EQ(ticks(form->MyQuery), (QList<bool>{false, true}));
    EXPECT_EQ(ticks(form->SystemQuery), (QList<bool>{true}));
    delete form;
}

TEST_P(GroupsEditorTest, OkStoresTickedLinesInCatalogueOrderAndRebuildsOnce)
{
    StandInChannelHost host(*access);
    TSetCustomerGroupForm *form = CreateForm<TSetCustomerGroupForm>();
    form->Init(GTChannel, host);
    // Ticked in any order; the unknown line GONE goes; a branch unticked
    // entirely stores an empty Entry.
    form->MyGroup->setChecked(2, false);
    // The ticks go from false, true, true to true, true, false, so Region and G2 are to be stored,
    // in that order.
    form->MyGroup->setChecked(0, true);
    form->MyQuery->setChecked(0, true);
    form->SystemQuery->setChecked(0, false);
    // The dialog was never run modally: the click calls the OK handler directly, and the result
    // can be read until the form is deleted.
    form->OKButton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    delete form;
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    // Three rows change, yet the tree is rebuilt once for the whole save and not once for each
    // row.
    EXPECT_EQ(host.rebuilds, 1);
    EXPECT_EQ(storedEntry(QStringLiteral("Channel_GroupInfo"), QStringLiteral("ChannelMyGroup")),
              QStringLiteral("CustomerManagerForm_MyQueryAll=Region\nG2=Type"));
    EXPECT_EQ(storedEntry(QStringLiteral("Channel_GroupInfo"), QStringLiteral("ChannelMyQuery")),
              QStringLiteral("Q1=q1\nQ2=q2"));
    // An empty and a null QString compare equal, so this holds whether the database gives back an
    // empty text or NULL.
    EXPECT_EQ(storedEntry(QStringLiteral("Channel_GroupInfo"), QStringLiteral("ChannelSystemQuery")), QString());
    EXPECT_EQ(host.rows.ChangeCount(), 0);
}

TEST_P(GroupsEditorTest, CancelWritesNothing)
{
    StandInChannelHost host(*access);
    TSetCustomerGroupForm *form = CreateForm<TSetCustomerGroupForm>();
    form->Init(GTChannel, host);
    form->MyGroup->setAllChecked(false);
    form->CancelButton->click();
    delete form;
    EXPECT_EQ(host.rebuilds, 0);
    EXPECT_EQ(host.rows.ChangeCount(), 0);
    // The text still has its CR LF line ends, its old order and the unknown line GONE, so not even
    // an equivalent list was written back.
    EXPECT_EQ(storedEntry(QStringLiteral("Channel_GroupInfo"), QStringLiteral("ChannelMyGroup")),
              QStringLiteral("G3=Rate\r\nGONE=Old\r\nG2=Type"));
}

TEST_P(GroupsEditorTest, AFailedSaveLeavesTheRowsAsStoredAndTheDialogOpen)
{
    StandInChannelHost host(*access);
    TSetCustomerGroupForm *form = CreateForm<TSetCustomerGroupForm>();
    form->Init(GTChannel, host);
    // Ticking everything changes the groups row, which gives the save something to write. The
    // table is dropped only afterwards, because the host had to read its rows first.
    form->MyGroup->setAllChecked(true);
    // A broken database: the save fails.
    exec(QStringLiteral("drop table Lookup"));
    form->OKButton->click();
    EXPECT_EQ(messages.errors.size(), 1);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(host.rebuilds, 0);
    // Zero here means the edits were taken back after the failure, so a later save of the same
    // dataset can't carry them along.
    EXPECT_EQ(host.rows.ChangeCount(), 0);
    delete form;
}

TEST_P(GroupsEditorTest, ByTypeTheInstalledManagerIsUsedAndAMissingOneIsAnError)
{
    StandInChannelHost *made = nullptr;
    // The maker captures a local by reference and the fixture itself. It must be removed before
    // the test ends, or a later call would reach dead objects.
    KzGroupTreeHosts::setMaker(GTChannel, [this, &made] {
        auto host = std::make_unique<StandInChannelHost>(*access);
        // This pointer only observes, as ownership leaves with the returned unique_ptr. It is used
        // only while the form is open.
        made = host.get();
        return host;
    });
    // An empty maker stands for a manager that isn't installed, whatever was registered for this
    // type before.
    KzGroupTreeHosts::setMaker(GTProvide, {});
    TSetCustomerGroupForm *form = CreateForm<TSetCustomerGroupForm>();
    // The cast to int picks the overload that looks the manager up by its type; the other tests
    // pass the host themselves.
    form->Init(int(GTChannel));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(form->GroupDataSet, &made->rows);
    EXPECT_EQ(form->MyQueryName, QStringLiteral("ChannelMyQuery"));
    EXPECT_THROW(form->Init(int(GTProvide)), KzError);
    delete form;
    KzGroupTreeHosts::setMaker(GTChannel, {});
}

TEST_P(GroupsEditorTest, TheCustomerCommandEditsTheCustomerTreeForTheSystemGroupOnly)
{
    plainGroup(QStringLiteral("G-PLAIN"), {});
    // Counted across both rounds, so a total of 1 at the end shows that the refused round rebuilt
    // nothing.
    int rebuilds = 0;
    for (const bool systemGroup : {false, true}) {
        SCOPED_TRACE(systemGroup);
        messages.errors.clear();
        client->setRight_Module_ID(systemGroup ? QString(kzSystemGroupId) : QStringLiteral("G-PLAIN"));
        TCustomerManagerDMForm dm;
        // Ties the timer to this round: in the refused round no dialog runs, and a timer still
        // waiting is dropped with its context and can't act in the next round.
        QObject context;
        kzConnectCustomerShareCommands(dm, &context, [&rebuilds] { ++rebuilds; });
        bool opened = false;
        // Must be queued before the command is triggered, because the trigger doesn't return until
        // the modal dialog closes. The timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, &context, [&opened] {
            auto *form = qobject_cast<TSetCustomerGroupForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            opened = true;
            EXPECT_EQ(form->MyGroupName, QStringLiteral("MyGroup"));
            form->PageControl->setCurrentIndex(1);
            QApplication::processEvents();
            kzGrabWidget(form, QStringLiteral("SetCustomerGroupForm"));
            EXPECT_EQ(form->windowTitle(), QStringLiteral("设置分组/查询"));
            // Clearing all ticks first makes the result independent of what was stored: only the
            // second catalogue line is left to save.
            form->MyQuery->setAllChecked(false);
            form->MyQuery->setChecked(1, true);
            form->OKButton->click();
        });
        dm.Action(QLatin1String(KzCustomerCommand::SetCustomerGroup))->trigger();
        EXPECT_EQ(opened, systemGroup);
        EXPECT_EQ(messages.errors,
                  systemGroup ? QStringList() : QStringList{QStringLiteral("你没有使用该功能的权限！")});
        // The customer manager is installed for forms opened by type, while
        // its window and data module live.
        EXPECT_NE(KzGroupTreeHosts::make(GTCustomer), nullptr);
    }
    // With the data module and the context gone, the lookup by type gives null and not a manager
    // over a dead data module.
    EXPECT_EQ(KzGroupTreeHosts::make(GTCustomer), nullptr);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(storedEntry(QStringLiteral("Customer_GroupInfo"), QStringLiteral("MyQuery")),
              QStringLiteral("CustomerManagerForm_DayContacted=CustomerManagerForm_DayContacted"));
    KzGroupTreeHosts::setMaker(GTCustomer, {});
}

// A plain TEST, since LineName is static and needs no database. The cut is at the first equals
// sign: a=b=c gives a, and =b gives an empty name.
TEST(GroupsEditorLines, TheNameIsWhatStandsBeforeTheEqualsSign)
{
    const struct
    {
        const char *line;
        const char *name;
    } cases[] = {{"a=b", "a"}, {"a", "a"}, {"a=b=c", "a"}, {"=b", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(TSetCustomerGroupForm::LineName(QString::fromLatin1(c.line)), QString::fromLatin1(c.name)) << c.line;
}

// GoogleTest runs TEST_P bodies only for a suite that is instantiated with parameters.
KZ_SHARE_ROADS(GroupsEditorTest)

} // namespace
