// Document editors' buttons follow the field dialogs' one rule for their
// keys: OK Alt+O, Cancel Alt+C, and the kit's line commands Alt+A/E/D.
#include <QHBoxLayout>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "client/kit/KzDocumentLines.h"
#include "client/widgets/KzFieldForm.h"
#include "client/widgets/KzGrid.h"

namespace {

// A document editor's buttons: OK and Cancel below, the line commands above
// the grid, captioned from the keys given.
class DocumentLikeForm : public KzFieldForm
{
public:
    DocumentLikeForm(const QString &okKey, const QString &cancelKey)
    {
        setButtonKeys(okKey, cancelKey);
        QWidget *page = addPage(QStringLiteral("TabBase"));
        auto *grid = new TKzGrid(page);
        auto *bar = new QHBoxLayout;
        Lines = KzDocumentLines::addCommands(this, grid, bar);
        layOutPage(page, KzLayouting::Grid{bar, KzLayouting::br, grid});
    }
    void InitUI() override
    {
        KzFieldForm::InitUI();
        KzDocumentLines::captionCommands(Lines, QStringLiteral("SetStock_OrderForm_"));
    }
    // As the document editors do: the texts are set as the dialog opens.
    void FormShow(QObject *Sender) override
    {
        KzFieldForm::FormShow(Sender);
        InitUI();
    }
    KzDocumentLines::Commands Lines;
};

} // namespace

// Every edit dialog's buttons follow one rule for their keys: OK Alt+O,
// Cancel Alt+C, the line commands Alt+A/E/D; a text that names its key
// already keeps it.
TEST(KzFieldForm, OkCancelAndTheLineCommandsHaveTheirKeys)
{
    const struct
    {
        const char *okKey;
        const char *cancelKey;
        const char *ok;
        const char *cancel;
    } cases[] = {
        {"SetSale_OrderForm_KzButton1", "SetSale_OrderForm_KzButton2", "确定(&O)", "取消(&C)"},
        {"ContactForm_Button1", "ContactForm_Button2", "确定(&O)", "取消(&C)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.okKey);
        DocumentLikeForm form(QLatin1String(c.okKey), QLatin1String(c.cancelKey));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.KzButton1->text(), QString::fromUtf8(c.ok));
        EXPECT_EQ(form.KzButton2->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(form.Lines.AddProduct->text(), QStringLiteral("添加商品(&A)"));
        EXPECT_EQ(form.Lines.EditProduct->text(), QStringLiteral("修改商品(&E)"));
        EXPECT_EQ(form.Lines.DeleteProduct->text(), QStringLiteral("删除商品(&D)"));
        // The button above the grid shows the key too.
        const auto *addButton = form.findChild<QToolButton *>(QStringLiteral("Button_AddProduct"));
        ASSERT_NE(addButton, nullptr);
        EXPECT_EQ(addButton->text(), QStringLiteral("添加商品(&A)"));
        form.close();
    }
    EXPECT_EQ(kzWithAccelerator(QStringLiteral("确定(&O)"), u'X'), QStringLiteral("确定(&O)"));
    EXPECT_EQ(kzWithAccelerator(QString(), u'X'), QString());
}
