/*
 * Checks that the orders module registers its settings dialogs under their class names and that
 * each gives back unchanged the option text it was given. The module is registered first, then two
 * option texts are encoded from small data sets, and each dialog is found, created, filled, shown,
 * closed and read through the registry and Qt properties alone.
 */
#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

#include "client/core/KzIntegralLevels.h"
#include "client/core/KzMoneyTypes.h"
#include "client/faces/KzFormRegistry.h"
#include "client/orders/OrdersModule.h"
#include "client/orders/tests/OrdersSettingsFixture.h"
#include "client/testsupport/RegisteredModule.h"
#include "common/dataset/KzDataSet.h"

// The options dialog opens the settings dialogs by class name: it sets the
// stored option text, shows the dialog modally, reads the text back and
// frees the dialog.
TEST(OrdersModule, TheSettingsDialogsOpenByClassNameWithTheOptionText)
{
    // Collects the messages shown during the whole test; the last check expects none.
    ShownMessages messages;
    const KzRegisteredModule registered{QStringLiteral("orders"), kzRegisterOrdersModule};

    KzDataSet currencies;
    KzMoneyTypes::createDataSet(currencies);
    currencies.AppendUnlogged(
        {{QStringLiteral("MoneyTypeName_EN"), QStringLiteral("RMB")}, {QStringLiteral("MoneyType_Used"), true}});
    KzDataSet levels;
    KzIntegralLevels::createDataSet(levels);
    levels.AppendUnlogged({{QStringLiteral("ID"), QStringLiteral("0F3C2A9E-5B1D-4C7A-9E21-6D8B4F0A2C13")},
                           {QStringLiteral("IsDefault"), true},
                           {QStringLiteral("IntegralValue"), 10.0}});
    // Each case pairs a class name with its property and a text made by the matching encoder.
    struct Case
    {
        const char *className;
        const char *property;
        QString text;
    } cases[] = {{"TSetMoneyTypeForm", "MoneyTypeXMLData", KzMoneyTypes::encode(currencies)},
                 {"TSetIntegralForm", "IntegralXMLData", KzIntegralLevels::encode(levels)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        const KzFormEntry *entry = kzFormRegistry().find(QString::fromLatin1(c.className));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, KzFormKind::Dialog);
        // The registry's create hands over a widget without a parent, so the pointer frees it at
        // the end of each round.
        std::unique_ptr<QWidget> form(entry->create(nullptr));
        auto *dialog = qobject_cast<QDialog *>(form.get());
        ASSERT_NE(dialog, nullptr);
        // A declared property: a dynamic one would answer false.
        ASSERT_TRUE(dialog->setProperty(c.property, c.text));
        // This has to be set up before exec(), which returns only once the dialog has closed.
        auto closeIt = whenModalShows<QDialog>([](QDialog *shown) { shown->close(); });
        dialog->exec();
        EXPECT_EQ(dialog->property(c.property).toString(), c.text);
    }
    // This dialog is only looked up, not opened.
    EXPECT_NE(kzFormRegistry().find(QStringLiteral("TAdd_IntegralForm")), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'|').toStdString();
}
