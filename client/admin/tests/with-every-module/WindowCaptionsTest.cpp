// The UI-text editor's Apply and Refresh run InitUI on every open window.
// InitUI only sets captions: run twice on any registered window it builds
// nothing, refuses nothing and leaves every command listed once.
#include <QAction>
#include <QApplication>
#include <QPointer>

#include <memory>

#include "client/admin/AdminModule.h"
#include "client/admin/tests/AdminFixture.h"
#include "client/communication/CommunicationModule.h"
#include "client/customers/CustomersModule.h"
#include "client/faces/KzModuleForms.h"
#include "client/office/OfficeModule.h"
#include "client/orders/OrdersModule.h"
#include "client/partners/PartnersModule.h"
#include "client/pipeline/PipelineModule.h"
#include "client/products/ProductsModule.h"
#include "client/search/SearchModule.h"
#include "client/widgets/TRootForm.h"

namespace {

void registerEveryModule()
{
    static const bool done = [] {
        kzRegisterCustomersModule();
        kzRegisterProductsModule();
        kzRegisterOrdersModule();
        kzRegisterPipelineModule();
        kzRegisterPartnersModule();
        kzRegisterOfficeModule();
        kzRegisterAdminModule();
        kzRegisterCommunicationModule();
        kzRegisterSearchModule();
        return true;
    }();
    (void)done;
}

// What a window is made of, as InitUI must leave it: its objects by class.
QMap<QString, int> makeUp(const QWidget &window)
{
    QMap<QString, int> counts;
    for (const QObject *o : window.findChildren<QObject *>())
        ++counts[QString::fromLatin1(o->metaObject()->className())];
    return counts;
}

class WindowCaptionsTest : public AdminClientTest
{
};

TEST_P(WindowCaptionsTest, EveryRegisteredWindowSurvivesInitUiTwiceWithCaptionsOnly)
{
    registerEveryModule();
    int tried = 0;
    for (const KzModuleForm &form : kzModuleForms()) {
        const QString className = QString::fromLatin1(form.className);
        const KzFormEntry *entry = kzFormRegistry().find(className);
        if (form.kind != KzFormKind::Window || !entry)
            continue;
        SCOPED_TRACE(className.toStdString());
        QPointer<QWidget> made = entry->create(nullptr);
        auto *window = qobject_cast<TRootForm *>(made.data());
        if (!window) {
            delete made.data();
            continue;
        }
        ++tried;
        window->AfterConstruction();
        messages.errors.clear(); // what opening says (no telephone box here) is not InitUI's
        const QString title = window->windowTitle();
        const QMap<QString, int> before = makeUp(*window);
        for (int i = 0; i < 2; ++i)
            EXPECT_NO_THROW(window->InitUI());
        EXPECT_EQ(makeUp(*window), before);
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
        delete window;
    }
    EXPECT_GE(tried, 20);
}

INSTANTIATE_TEST_SUITE_P(Roads, WindowCaptionsTest, ::testing::Values(TestRoad::LocalSqlite), testRoadName);

} // namespace
