#include <QIcon>
#include <gtest/gtest.h>

#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/customers/CustomerDialogParts.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

// The activity's state box: a choice the row refuses (another user holds
// it) shows the message and leaves the box showing the field; the box keeps
// following the field and writes the next choice.
TEST(TKzDBImageComboBox, AChoiceTheRowRefusesLeavesTheBoxFollowingTheField)
{
    KzDataPacket packet;
    packet.fields = {{"Cust_Active_State", KzFieldType::Integer}};
    packet.rows = {{1}};
    KzDataSet rows;
    rows.setData(packet);
    KzDataSource source(&rows);
    TKzDBImageComboBox box;
    for (int state : {1, 2, 3})
        box.addImageItem(QIcon(), QString::number(state), state);
    box.setDataBinding(&source, QStringLiteral("Cust_Active_State"));
    ASSERT_EQ(box.currentIndex(), 0);

    QStringList errors;
    KzClientMessages::setErrorHook([&](const QString &text, const QString &) { errors << text; });
    rows.BeforeEdit = [](KzDataSet &) { throw KzError(QStringLiteral("记录已被锁定")); };
    box.setCurrentIndex(2);
    Q_EMIT box.activated(2);
    EXPECT_EQ(errors, QStringList{QStringLiteral("记录已被锁定")});
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("Cust_Active_State")).AsInteger(), 1);

    rows.BeforeEdit = nullptr;
    rows.Edit();
    rows.FieldByName(QStringLiteral("Cust_Active_State")).setAsInteger(2);
    EXPECT_EQ(box.currentIndex(), 1);
    box.setCurrentIndex(2);
    Q_EMIT box.activated(2);
    KzClientMessages::setErrorHook({});
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("Cust_Active_State")).AsInteger(), 3);
}
