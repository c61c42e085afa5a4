// The storage-transfer editor, offscreen, on a local SQLite file and on the
// throwaway PostgreSQL: numbering at save, the warehouse checks of adding
// lines, the warehouses locked while lines exist, the save refused for a
// transfer reviewed meanwhile, a reviewed transfer read-only, and cancel.
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "ModalDialogs.h"
#include "Product_RedressalFixture.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSystemOptions.h"
#include "client/faces/KzProductsServices.h"
#include "client/products/SetProduct_Redressal.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzStoragePicker.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// The products face as the test drives it: the picker answers the lines
// queued, one of each product.
class QueuedPicks : public KzProductsServicesStandIn
{
public:
    // The ids the picker answers with. A pick does not use them up, so triggering NewProduct twice
    // returns the same products again unless a test assigns a new list.
    QStringList nextPick;
    // The requests in the order they came. An empty list after NewProduct proves that the editor
    // refused before it reached the picker.
    QList<KzProductPickRequest> picks;

    void CheckProductStateEx(bool) override {}
    // Builds the lines dataset from scratch on each call and answers whether anything was queued.
    // With an empty queue the caller gets false and a dataset that has its columns but no rows.
    bool SelectProducts(const KzProductPickRequest &request, KzDataSet &Lines) override
    {
        picks << request;
        Lines.CreateDataSet({{QStringLiteral("Product_ID"), KzFieldType::String, 36},
                             {QStringLiteral("Product_Name"), KzFieldType::String, 200},
                             {QStringLiteral("Product_Num"), KzFieldType::Currency},
                             {QStringLiteral("Product_Price"), KzFieldType::Currency},
                             {QStringLiteral("Product_IsStorage"), KzFieldType::Boolean}});
        // std::as_const keeps the range loop from detaching the shared list.
        for (const QString &product : std::as_const(nextPick)) {
            Lines.Append();
            Lines.FieldByName(QStringLiteral("Product_ID")).setValue(product);
            Lines.FieldByName(QStringLiteral("Product_Name")).setValue(product);
            Lines.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(money("2"));
            Lines.FieldByName(QStringLiteral("Product_Price")).setAsCurrency(money("7"));
            Lines.FieldByName(QStringLiteral("Product_IsStorage")).setAsBoolean(true);
            Lines.Post();
        }
        // Folds the appended rows into the base data, so the picked lines are not handed over as
        // pending inserts.
        Lines.MergeChangeLog();
        return !nextPick.isEmpty();
    }
};

class SetProduct_RedressalFormTest : public Product_RedressalFixture
{
protected:
    void SetUp() override
    {
        Product_RedressalFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only. Without this
        // check the lines below would go on to use a client that may not have been set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        TSystemOptions *options = client->SystemOptions();
        // Prefix and length together give numbers such as DB0041. The numbers the tests store have
        // the same shape, so that numbering continues from them.
        options->RedressalNOPrefix = QStringLiteral("DB");
        options->RedressalNOLength = 4;
        options->AutoCreateRedressal_SerialNO = true;
        KzProductsFace::install(&products);
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it is taken back before the
        // fixture is destroyed. googletest calls TearDown after a skipped SetUp too.
        KzProductsFace::install(nullptr);
        Product_RedressalFixture::TearDown();
    }

    // The editor on a new or the listed transfer; a dialog still open after
    // `act` is cancelled.
    void openEditor(const QString &id, const std::function<void(TSetProduct_RedressalForm *)> &act)
    {
        bool shown = false;
        // The watcher is set before the module is called, because the editor is modal and
        // NewExecute or EditExecute comes back only once it has closed.
        whenModalShowsOnce<TSetProduct_RedressalForm>([&](TSetProduct_RedressalForm *dialog) {
            shown = true;
            act(dialog);
            // A dialog left open, for instance after a refused save, would keep the modal call
            // below from returning.
            if (dialog->isVisible())
                dialog->Button_Cancel->click();
        });
        if (id.isEmpty())
            module().NewExecute();
        else
            module(id).EditExecute();
        // The expectations in `act` run inside the dialog. Without this check a test whose editor
        // never opened would pass with nothing checked.
        EXPECT_TRUE(shown);
    }
    static void choose(QComboBox *box, const QString &text)
    {
        // Setting the index in code does not emit activated(), which Qt sends for a choice made by
        // the user, so the signal is emitted by hand. A text that is not in the box gives index
        // -1, no selection.
        box->setCurrentIndex(box->findText(text));
        Q_EMIT box->activated(box->currentIndex());
    }
    QString stored(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        return rows.rows.isEmpty() ? QStringLiteral("<none>") : rows.rows[0].value(0).toString();
    }

    QueuedPicks products;
};

TEST_P(SetProduct_RedressalFormTest, ANewTransferIsSavedWithItsLinesUnderTheNumberTakenAtSave)
{
    // With DB0041 as the highest number a new transfer would be DB0042. The row OTHER takes that
    // number while the editor is open, so the save has to arrive at DB0043.
    addTransfer(QStringLiteral("OLD"), QStringLiteral("DB0041"));
    openEditor(QString(), [&](TSetProduct_RedressalForm *dialog) {
        EXPECT_TRUE(dialog->Edit_NO->isReadOnly());
        EXPECT_EQ(dialog->Edit_Maker->text(), client->User_Name());
        choose(dialog->Edit_From, QStringLiteral("一号仓"));
        choose(dialog->Edit_To, QStringLiteral("二号仓"));
        products.nextPick = {QStringLiteral("PA"), QStringLiteral("PC")};
        dialog->NewProduct->trigger();
        // Another user saves DB0042 meanwhile.
        addTransfer(QStringLiteral("OTHER"), QStringLiteral("DB0042"));
        dialog->Button_OK->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    ASSERT_EQ(products.picks.size(), 1);
    EXPECT_TRUE(products.picks[0].UsedStorage);
    // The boxes were set by warehouse name, while the pick request carries the warehouse's id.
    EXPECT_EQ(products.picks[0].DefaultStorageID, QStringLiteral("W1"));
    // Leaving out the two seeded rows finds the editor's transfer without knowing the id it was
    // given.
    EXPECT_EQ(stored(QStringLiteral("select Product_Redressal_NO from Product_Redressal where Product_Redressal_ID "
                                    "not in ('OLD', 'OTHER')")),
              QStringLiteral("DB0043"));
    // Joining both names checks their direction too: swapped warehouses would read 二号仓>一号仓.
    EXPECT_EQ(stored(QStringLiteral("select Product_Redressal_From || '>' || Product_Redressal_To from "
                                    "Product_Redressal where Product_Redressal_NO = 'DB0043'")),
              QStringLiteral("一号仓>二号仓"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Redressal_Detail")), money("2"));
    EXPECT_EQ(dm->MainDataSet.ChangeCount(), 0);
    // The list row has to carry the number taken at save, not the one worked out when the editor
    // opened.
    EXPECT_EQ(kzFieldText(dm->MainDataSet, QStringLiteral("Product_Redressal_NO")), QStringLiteral("DB0043"));
}

// Adding lines needs two different warehouses; the warehouses stay while
// the transfer has lines and are free again after the last one goes.
TEST_P(SetProduct_RedressalFormTest, TheWarehousesAreCheckedAndLockedWhileLinesExist)
{
    openEditor(QString(), [&](TSetProduct_RedressalForm *dialog) {
        products.nextPick = {QStringLiteral("PA")};
        choose(dialog->Edit_From, QStringLiteral("一号仓"));
        // The first try has a source but no target, the second has the same warehouse on both
        // sides. Each adds its own message, so the list below holds two, in that order, and the
        // picker is not asked.
        dialog->NewProduct->trigger();
        choose(dialog->Edit_To, QStringLiteral("一号仓"));
        dialog->NewProduct->trigger();
        EXPECT_TRUE(products.picks.isEmpty());
        EXPECT_EQ(messages.errors,
                  (QStringList{QStringLiteral("请先选择调出和调入仓！"), QStringLiteral("调出仓和调入仓不能相同！")}));
        choose(dialog->Edit_To, QStringLiteral("二号仓"));
        dialog->NewProduct->trigger();
        EXPECT_FALSE(dialog->Edit_From->isEnabled());
        EXPECT_FALSE(dialog->Edit_To->isEnabled());
        // Deleting works on the grid's selection. The transfer has one line, so selecting all and
        // deleting removes the last one and has to unlock both boxes.
        dialog->KzGrid1->view()->selectAll();
        dialog->DeleteProduct->trigger();
        EXPECT_TRUE(dialog->Edit_From->isEnabled());
        EXPECT_TRUE(dialog->Edit_To->isEnabled());
        // The two messages from the refused picks are still in the list and would break the exact
        // comparison below.
        messages.errors.clear();
        dialog->Button_OK->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("请先添加商品资料！")});
    });
    // Cancelling a new transfer leaves no row, listed or stored.
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Redressal")), KzMoney());
    EXPECT_EQ(dm->MainDataSet.RecordCount(), 0);
    EXPECT_EQ(dm->MainDataSet.ChangeCount(), 0);
}

// An edited transfer keeps its number; one reviewed since it was listed is
// refused at save and nothing is written.
TEST_P(SetProduct_RedressalFormTest, AnEditKeepsTheNumberAndATransferReviewedMeanwhileIsRefused)
{
    addTransfer(QStringLiteral("T1"), QStringLiteral("DB0007"));
    addLine(QStringLiteral("T1"), QStringLiteral("L1"), QStringLiteral("PA"), "1");
    openEditor(QStringLiteral("T1"), [&](TSetProduct_RedressalForm *dialog) {
        // Line L1 is already stored, so the lock has to hold from opening on, not just after a
        // line is added in the dialog.
        EXPECT_FALSE(dialog->Edit_From->isEnabled());
        dialog->Edit_Memo->setPlainText(QStringLiteral("改过"));
        dialog->Button_OK->click();
    });
    EXPECT_EQ(stored(QStringLiteral("select Product_Redressal_NO from Product_Redressal")), QStringLiteral("DB0007"));
    EXPECT_EQ(stored(QStringLiteral("select Product_Redressal_Memo from Product_Redressal")), QStringLiteral("改过"));

    openEditor(QStringLiteral("T1"), [&](TSetProduct_RedressalForm *dialog) {
        dialog->Edit_Memo->setPlainText(QStringLiteral("再改"));
        // The review is set in the database behind the open editor, which loaded the transfer as
        // unreviewed. A refusal can therefore come only from reading the stored state again at
        // save. T1 is the one transfer stored, so the update needs no condition.
        exec(QStringLiteral("update Product_Redressal set Product_Redressal_Review = 1"));
        messages.errors.clear();
        dialog->Button_OK->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("该单据已被审核，不能编辑或删除！")});
    });
    // The memo is still the one from the first edit, so the refused save wrote nothing. The change
    // count below shows that cancelling dropped the edit from the list as well.
    EXPECT_EQ(stored(QStringLiteral("select Product_Redressal_Memo from Product_Redressal")), QStringLiteral("改过"));
    EXPECT_EQ(dm->MainDataSet.ChangeCount(), 0);
}

TEST_P(SetProduct_RedressalFormTest, AReviewedTransferOpensReadOnly)
{
    addTransfer(QStringLiteral("T1"), QStringLiteral("DB0007"));
    addLine(QStringLiteral("T1"), QStringLiteral("L1"), QStringLiteral("PA"), "1");
    exec(QStringLiteral("update Product_Redressal set Product_Redressal_Review = 1"));
    openEditor(QStringLiteral("T1"), [&](TSetProduct_RedressalForm *dialog) {
        EXPECT_TRUE(dialog->Edit_NO->isReadOnly());
        EXPECT_TRUE(dialog->Edit_Memo->isReadOnly());
        EXPECT_FALSE(dialog->Edit_From->isEnabled());
        EXPECT_FALSE(dialog->Edit_User->isEnabled());
        EXPECT_FALSE(dialog->NewProduct->isEnabled());
        EXPECT_FALSE(dialog->DeleteProduct->isEnabled());
        // Besides the disabled commands, the grid must not offer its context menu on a reviewed
        // transfer.
        EXPECT_EQ(dialog->KzGrid1->contextMenuPolicy(), Qt::NoContextMenu);
        // Read-only still means loaded: the stored line has to be there to look at.
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 1);
    });
}

} // namespace

// Runs each test of the suite once on SQLite and once on PostgreSQL. googletest joins tests and
// parameters when the run starts, so the TEST_P below this line is included as well.
INSTANTIATE_TEST_SUITE_P(Roads, SetProduct_RedressalFormTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

// A new transfer opens as every editor does for a new user: OK, Cancel and
// the line commands with their keys.
TEST_P(SetProduct_RedressalFormTest, ANewTransferOpensWithTheEditorsKeys)
{
    openEditor(QString(), [&](TSetProduct_RedressalForm *dialog) {
        // The ampersand marks the key, so 确定(&O) answers to Alt+O. The four texts use O, C, A and
        // E, and no two share a letter.
        EXPECT_EQ(dialog->Button_OK->text(), QStringLiteral("确定(&O)"));
        EXPECT_EQ(dialog->Button_Cancel->text(), QStringLiteral("取消(&C)"));
        EXPECT_EQ(dialog->NewProduct->text(), QStringLiteral("添加商品(&A)"));
        EXPECT_EQ(dialog->EditProduct->text(), QStringLiteral("修改商品(&E)"));
    });
}
