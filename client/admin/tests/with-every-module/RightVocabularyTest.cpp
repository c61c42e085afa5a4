/*
 * Holds the right vocabulary up against independent lists, from the whole to the detail: first the
 * sets of class names, then the counts of boxes and panels, then each box's name, page and tag,
 * and at last fixed places and caption keys. A box is reached in three ways that have to agree: by
 * walking boxes(), through the indexes a panel holds, and by name through box(). The test changes
 * none of these tables, so a failure in one block does not spoil the next.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "EveryModuleRights.h"
#include "client/admin/RightClasses.h"
#include "client/core/KzRights.h"
#include "common/schema/KzSchema.h"

namespace {

// The whole vocabulary against what the rest of the program knows: the
// client's class names, the seeded Right_Class rows and the default UI texts.
TEST(RightVocabulary, TheTableHoldsEveryClassAndEveryBoxInItsPlace)
{
    // Not used by name below, so it matters only through its construction and lifetime; it is made
    // before the vocabulary is fetched and lives until the test ends.
    const KzEveryModuleRights rights;
    const KzRightVocabulary &vocabulary = KzRightVocabulary::get();

    // The classes: the client's 165, each in the table and in the seed.
    QSet<QString> seeded;
    // Each seed row brings its own column list, so the position of Right_Class_Name is looked up
    // per row and not assumed.
    for (const KzSeedRow &row : KzSchema::builtIn().seedRows())
        if (row.table.compare(QLatin1String("Right_Class"), Qt::CaseInsensitive) == 0)
            seeded.insert(row.values.value(row.columns.indexOf(QStringLiteral("Right_Class_Name"))).toString());
    const QStringList &known = kzRightClassNames();
    EXPECT_EQ(known.size(), 165);
    EXPECT_EQ(QSet<QString>(known.begin(), known.end()),
              QSet<QString>(vocabulary.classNames().begin(), vocabulary.classNames().end()));
    for (const QString &name : known) {
        EXPECT_TRUE(seeded.contains(name)) << name.toStdString();
        // The first underscore of a box name ends its class, so a class name holding one would be
        // cut short by the split further down.
        EXPECT_FALSE(name.contains(QLatin1Char('_'))) << name.toStdString();
    }

    // 415 boxes; the panels per page; 13 never shown.
    EXPECT_EQ(vocabulary.boxes().size(), 415);
    // One entry per page, read with at(page): a sixth page would need its own count here.
    const QList<int> panelCounts = {13, 13, 13, 10, 9};
    for (int page = 0; page < KzRightPage::Count; ++page)
        EXPECT_EQ(vocabulary.panels(page).size(), panelCounts.at(page)) << page;
    int hidden = 0;
    QSet<QString> hiddenClasses;
    for (const KzRightBox &box : vocabulary.boxes())
        if (!box.shown()) {
            ++hidden;
            hiddenClasses.insert(box.className);
        }
    EXPECT_EQ(hidden, 13);
    // The set folds the 13 hidden boxes into the four classes they belong to.
    EXPECT_EQ(hiddenClasses,
              (QSet<QString>{"rcChangeQuestion", "rcProjectQuestion", "rcAfterSaleQuestion", "rcServiceAnalyse"}));
    // Instant messages need an application server: their box shows on the server roads only.
    QStringList serverOnly;
    for (const KzRightBox &box : vocabulary.boxes())
        if (box.serverRoadsOnly)
            serverOnly << box.name;
    EXPECT_EQ(serverOnly, QStringList{QStringLiteral("rcIM_System")});

    // Every box name splits into its class and operation, and no class name
    // with one character and an operation names another box.
    QSet<QString> names;
    for (const KzRightBox &box : vocabulary.boxes()) {
        EXPECT_FALSE(names.contains(box.name)) << box.name.toStdString();
        names.insert(box.name);
        const int underscore = box.name.indexOf(QLatin1Char('_'));
        // The split relies on this, so the test stops here if it fails. In rcCustomers_ReadOnly
        // the underscore is at 11: left(11) gives rcCustomers and mid(12) gives ReadOnly.
        ASSERT_GT(underscore, 0);
        EXPECT_EQ(box.name.left(underscore), box.className);
        KzRightOperation operation;
        ASSERT_TRUE(kzRightOperationOfSuffix(box.name.mid(underscore + 1), operation)) << box.name.toStdString();
        EXPECT_EQ(operation, box.operation);
        // The operation's number is also its page: ReadOnly 0, New 1, Edit 2, Delete 3, System 4,
        // as the places listed below show.
        EXPECT_EQ(int(operation), box.page) << box.name.toStdString();
    }
    for (const QString &className : known)
        for (const KzRightBox &box : vocabulary.boxes()) {
            // Skips the class name and one character of any kind. For class rcCustomers and box
            // rcCustomersCustom_New the tail is "ustom_New", which is no operation, so the pair is
            // clear.
            const QString tail = box.name.mid(className.size() + 1);
            KzRightOperation operation;
            if (box.className != className && box.name.startsWith(className) && box.name.size() > className.size() + 1
                && kzRightOperationOfSuffix(tail, operation))
                ADD_FAILURE() << "ambiguous: " << box.name.toStdString() << " and " << className.toStdString();
        }

    // Each panel's shown boxes carry the tags 0, 1, 2 ... in order.
    for (int page = 0; page < KzRightPage::Count; ++page)
        for (const KzRightPanel &panel : vocabulary.panels(page)) {
            // Starts again for each panel and moves on only at a shown box: shown, hidden, shown
            // expects the tags 0 and 1.
            int expected = 0;
            for (int index : panel.boxes) {
                const KzRightBox &box = vocabulary.boxes().at(index);
                EXPECT_EQ(box.page, page);
                EXPECT_EQ(box.panel, panel.index);
                if (box.shown()) {
                    EXPECT_EQ(box.tag, expected++) << box.name.toStdString();
                }
            }
            // By now `expected` is the number of shown boxes, so a panel has at most 18, with the
            // tags 0 to 17.
            EXPECT_LE(expected, 18) << panel.titleKey.toStdString();
        }

    // Places the layout depends on.
    struct Place
    {
        const char *box;
        int page, panel, tag;
    };
    const QList<Place> places = {
        {"rcCustomers_ReadOnly", 0, 0, 0},
        {"rcCustomersCustom_New", 1, 0, 4},
        {"rcCustomers_Delete", 3, 0, 4},
        {"rcContact_Delete", 3, 0, 5},
        {"rcContract_Delete", 3, 1, 0},
        {"rcChangeExpense_Edit", 2, 5, 9},
        {"rcChannelSaleback_ReadOnly", 0, 10, 14},
        {"rcProvideStockback_Delete", 3, 9, 9},
        {"rcGoods_System", 4, 6, 1},
        {"rcGoodsCost_System", 4, 6, 2},
        {"rcStockAnalyse_System", 4, 4, 8},
        {"rcNoteSend_System", 4, 2, 3},
        {"rcBackup_System", 4, 8, 5},
        {"rcServiceUser_Delete", 3, 8, 1},
    };
    for (const Place &p : places) {
        const KzRightBox *box = vocabulary.box(QString::fromLatin1(p.box));
        // Stops before the pointer is used when the table lacks the name.
        ASSERT_NE(box, nullptr) << p.box;
        EXPECT_EQ(box->page, p.page) << p.box;
        EXPECT_EQ(box->panel, p.panel) << p.box;
        EXPECT_EQ(box->tag, p.tag) << p.box;
    }
    // A known class need not have a box for every operation: rcCustomers has ReadOnly and Delete
    // boxes, but asking for New must give null.
    EXPECT_EQ(vocabulary.box(QStringLiteral("rcCustomers_New")), nullptr);
    EXPECT_EQ(vocabulary.box(QStringLiteral("rcServiceUser_Edit")), nullptr);
    EXPECT_EQ(vocabulary.box(QStringLiteral("rcCustomerShareList_Delete")), nullptr);

    // Captions: the class's key but for the five exceptions; every key, and
    // every page and panel title, has a default text.
    EXPECT_EQ(vocabulary.box(QStringLiteral("rcContract_Edit"))->captionKey,
              QStringLiteral("RightForm_rcContractMain"));
    // The caption belongs to the box and not to its class: rcContract has one key on the Edit page
    // and another on the Delete page.
    EXPECT_EQ(vocabulary.box(QStringLiteral("rcContract_Delete"))->captionKey, QStringLiteral("RightForm_Contract"));
    EXPECT_EQ(vocabulary.box(QStringLiteral("rcCustomerSales_New"))->captionKey,
              QStringLiteral("RightForm_rcCustomersSales"));
    EXPECT_EQ(vocabulary.box(QStringLiteral("rcShareCustomers_System"))->captionKey,
              QStringLiteral("RightForm_rcShareCustomer"));
    EXPECT_EQ(vocabulary.box(QStringLiteral("rcRedressalManager_System"))->captionKey,
              QStringLiteral("RightForm_rcRedressal"));
    EXPECT_EQ(vocabulary.box(QStringLiteral("rcBackup_System"))->captionKey, QStringLiteral("RightForm_Backup"));
    EXPECT_EQ(vocabulary.box(QStringLiteral("rcGoods_System"))->captionKey, QStringLiteral("RightForm_rcGoods"));
    QSet<QString> texts;
    for (const KzUiText &text : kzDefaultUiTexts())
        texts.insert(text.key);
    // Gathers the keys of boxes, panels and pages first, so one loop can report each key without a
    // text. Boxes may share a key; repeats do no harm.
    QStringList keys;
    for (const KzRightBox &box : vocabulary.boxes())
        keys << box.captionKey;
    for (int page = 0; page < KzRightPage::Count; ++page)
        for (const KzRightPanel &panel : vocabulary.panels(page))
            keys << panel.titleKey;
    keys << KzRightVocabulary::outerPageKey(0) << KzRightVocabulary::outerPageKey(1);
    for (int i = 0; i < 4; ++i)
        keys << KzRightVocabulary::dataPageKey(i);
    for (const QString &key : keys)
        EXPECT_TRUE(texts.contains(key)) << key.toStdString();
}

} // namespace
