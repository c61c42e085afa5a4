/*
 * Stamps a channel with the date from DM_ClientForm by fetching its row, editing it in a local
 * dataset and sending the change through DM_DataAccessForm. Both modules must exist.
 */
#include "client/core/KzChannelLastTime.h"

#include <QString>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

void kzUpdateChannel_LastTime(const QString &Channel_ID)
{
    if (Channel_ID.isEmpty())
        return;
    KzDataSet channel;
    channel.setData(DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDM_GetChannel_Lasttime"),
                                               {QStringLiteral("Channel_ID")}, {Channel_ID}));
    // Without a fetched row there is nothing to edit, so an unknown ID ends here.
    if (channel.IsEmpty())
        return;
    channel.Edit();
    channel.FieldByName(QStringLiteral("Channel_LastTime")).setValue(DM_ClientForm->GetDate());
    channel.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Channel"), QStringLiteral("Channel_ID"), {&channel}, QString());
}
