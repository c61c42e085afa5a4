// The channel's edit dialog over the list: numbering in the "ChannelNO"
// series and the name checks, bad input leaving the dialog open with
// nothing stored.
#include "PartnersFixture.h"

#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/partners/ChannelEdit.h"
#include "client/partners/ChannelManagerDM.h"
#include "client/partners/PartnersDialogs.h"
#include "client/widgets/TRootForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// Runs the edit form over the channel manager's own list data set and checks the outcome in the
// database. A round goes setNumbering, openNew, ok, then numberOf or a row count: openNew appends
// a row to the list and binds the form to it, ok commits it, and numberOf reads the stored row
// back instead of trusting the list. The list belongs to the channel manager's instance and not to
// the form, so a round ends its edit with CancelAction before the next openNew.
class ChannelEditTest : public PartnersFixture
{
protected:
    void TearDown() override
    {
        // Detached first, because the data set is not the form's own. The pointer is null in a
        // test that never called openNew.
        if (form)
            form->DataSource1->setDataSet(nullptr);
        form.reset();
    }
    static TChannelManagerDMForm *channels() { return TChannelManagerDMForm::Instance(); }

    // ChannelNOPrefix takes the digit count, not a text: "QD" with 4 gives numbers such as QD0008.
    void setNumbering(const QString &prefix, int length)
    {
        TSystemOptions *options = client->SystemOptions();
        options->ChannelPrefix = prefix;
        options->ChannelNOPrefix = length;
        options->AutoCreateChannel_SerialNO = false;
    }
    // Writes straight to the table, past the dialog's checks, so any number can be planted. The
    // owner is me(), as in openNew.
    void addChannel(const QString &id, const QString &name, const QString &number)
    {
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), id},
                     {QStringLiteral("User_ID"), me()},
                     {QStringLiteral("Channel_Name"), name},
                     {QStringLiteral("Channel_SerialNO"), number}});
    }
    void openNew(const QString &name)
    {
        channels()->GetChannelList(1, {}, {});
        KzDataSet &list = channels()->ChannelDataSet;
        list.Append();
        list.FieldByName(QStringLiteral("Channel_ID")).setValue(NewGUIDText());
        list.FieldByName(QStringLiteral("User_ID")).setValue(me());
        form.reset(CreateForm<TChannelEditForm>());
        form->DataSource1->setDataSet(&list);
        form->FormShow(form.get());
        // The name goes in after FormShow, as it would be typed into the open dialog.
        list.FieldByName(QStringLiteral("Channel_Name")).setValue(name);
    }
    // An empty result means DoAction raised no error; otherwise it is the error's text.
    QString ok()
    {
        return errorOf([this] { form->DoAction(); });
    }
    // Looks only among this user's channels; an empty result means no row of that name was stored.
    QString numberOf(const QString &name)
    {
        KzDataSet rows;
        rows.setData(access->GetData(QStringLiteral("ChannelManagerDMForm_MyQuery"), {QStringLiteral("Channel_Name")},
                                     {name}, QStringLiteral("&User_ID"), {kzQuotedLiteral(me())}));
        return rows.IsEmpty() ? QString() : kzFieldText(rows, QStringLiteral("Channel_SerialNO"));
    }

    std::unique_ptr<TChannelEditForm> form;
};

TEST_P(ChannelEditTest, NewChannelsGetTheNextNumberOfTheSeries)
{
    // QD9999 has no four-digit successor, so it is passed over and QD0007 leads to QD0008. With 99
    // alone nothing is left to count from and the series starts at 01.
    const struct
    {
        const char *what;
        const char *prefix;
        int length;
        QStringList existing;
        const char *expected;
    } cases[] = {
        {"four digits past all nines in use", "QD", 4, {"QD0007", "QD9999"}, "QD0008"},
        {"no prefix, two digits", "", 2, {"98"}, "99"},
        {"no prefix, all nines alone", "", 2, {"99"}, "01"},
    };
    // Counts on through all cases, so ids and names never repeat: the first case uses 1 and 2 for
    // its existing rows and 3 for the new one.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Numbers left by the previous case would otherwise shift the series.
        db().exec(QStringLiteral("delete from Channel"));
        for (const QString &number : c.existing) {
            ++n;
            addChannel(QStringLiteral("E-%1").arg(n), QStringLiteral("已有%1").arg(n), number);
        }
        setNumbering(QString::fromLatin1(c.prefix), c.length);
        const QString name = QStringLiteral("新渠道%1").arg(++n);
        openNew(name);
        EXPECT_EQ(ok(), QString());
        EXPECT_EQ(numberOf(name), QString::fromLatin1(c.expected));
        form->CancelAction();
    }
}

// The list shows the owner and his department: a new row carries both
// before any reload.
TEST_P(ChannelEditTest, ANewChannelCarriesItsOwnersDepartmentAtOnce)
{
    client->setDepartment(QStringLiteral("销售部"));
    channels()->GetChannelList(1, {}, {});
    QString user, department;
    // The handler is taken out while NewChannel runs and put back afterwards, since the instance
    // is shared.
    const auto selected = channels()->NodeSelected;
    channels()->NodeSelected = nullptr;
    {
        // The player answers the edit request raised inside NewChannel, so the row is read before
        // anything is stored.
        KzRequestPlay<KzChannelEditing> edit([&](KzChannelEditing &editing) {
            user = kzFieldText(editing.rows, QStringLiteral("User_Name"));
            department = kzFieldText(editing.rows, QStringLiteral("Department"));
        });
        channels()->NewChannel();
    }
    channels()->NodeSelected = selected;
    EXPECT_EQ(user, client->User_Name());
    EXPECT_EQ(department, QStringLiteral("销售部"));
}

TEST_P(ChannelEditTest, BadInputIsRefusedWithItsMessageAndNothingIsStored)
{
    setNumbering(QStringLiteral("QD"), 4);
    addChannel(QStringLiteral("E-1"), QStringLiteral("Acme Ltd"), QStringLiteral("QD0001"));
    const struct
    {
        const char *what;
        QString name;
        QString message; // empty: any message
    } cases[] = {
        {"a blank name", QStringLiteral("   "), QStringLiteral("渠道名称不能为空!")},
        {"the name in other case with blanks", QStringLiteral("  acme LTD "), QStringLiteral("该渠道名称已经存在!")},
        {"an overlong name", QString(201, QLatin1Char('x')), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        openNew(c.name);
        const QString error = ok();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(error, c.message);
        }
        // Also covers the overlong name, for which no particular text is required.
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(count(QStringLiteral("select count(*) from Channel")), 1);
        form->CancelAction();
        // The cancelled row must leave no pending change in the list.
        EXPECT_EQ(channels()->ChannelDataSet.ChangeCount(), 0);
    }
    openNew(QStringLiteral("新渠道"));
    kzGrabWidget(form.get(), QStringLiteral("channel-edit"));
    EXPECT_EQ(ok(), QString());
    // QD0002 follows the planted QD0001: the three refused attempts used up no number.
    EXPECT_EQ(numberOf(QStringLiteral("新渠道")), QStringLiteral("QD0002"));
}

KZ_PARTNERS_ROADS(ChannelEditTest);

} // namespace
