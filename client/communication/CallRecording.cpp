/*
 * Makes the buttons of the call windows and carries a recording from a temporary .wav file to a
 * posted row. The order is start, then ready on the finished file, then openRecords and append on
 * the same set. The choice between database and folder is made once, in ready, and append follows
 * it.
 */
#include "client/communication/CallRecording.h"

#include <QFile>
#include <QPushButton>

#include "client/communication/TelephoneBox.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

bool kzTelephoneBoxOpen()
{
    // Read left to right: DM_ClientForm must exist before its CPE_ID is read, and kzTelephoneBox()
    // is asked only when that id names a box.
    return DM_ClientForm && DM_ClientForm->CPE_ID != kzNoTelephoneBox && kzTelephoneBox();
}

QPushButton *kzCallButton(QWidget *owner, const char *captionKey, const char *name, std::function<void()> run)
{
    auto *button = new QPushButton(kzUiText(captionKey), owner);
    button->setObjectName(QString::fromLatin1(name));
    // Qt makes push buttons in a dialog auto-default, so without this Enter could press one.
    button->setAutoDefault(false);
    kzConnectCommand(button, &QPushButton::clicked, owner, std::move(run));
    return button;
}

QString KzCallRecording::start(ITelephoneBox &box)
{
    const QString temp = DM_ClientForm->GetTempDir();
    if (temp.isEmpty())
        return QString();
    // The name is joined without a separator, so the folder must come with its trailing one; the
    // fresh GUID keeps two recordings apart.
    const QString file = temp + NewGUIDText() + QStringLiteral(".wav");
    return box.RecordStart(file) == 0 ? QString() : file;
}

KzCallRecording KzCallRecording::ready(const QString &file)
{
    KzCallRecording recording;
    // Without system options the recording goes the folder way.
    recording.m_inDatabase = DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->RecSaveto;
    if (recording.m_inDatabase) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw KzError(kzUiText("IncomingForm_RecordCopyFailed"));
        recording.m_body = f.readAll();
    } else {
        recording.m_copy = DM_ClientForm->GetRecordDir(file);
        if (recording.m_copy.isEmpty())
            throw KzError(kzUiText("IncomingForm_RecordCopyFailed"));
    }
    return recording;
}

void KzCallRecording::openRecords(KzDataSet &records)
{
    // No row has a new id: the set comes back empty, with its fields.
    KzWhereParams none;
    none.add(QStringLiteral("Shorthand_Record.Shorthand_Record_ID"), NewGUIDText());
    records.setData(DM_DataAccessForm->GetData(QStringLiteral("Incoming_GetRecord"), none.Params, none.ParamValues));
}

void KzCallRecording::append(KzDataSet &records, const QString &recordId, const QString &callId) const
{
    records.Append();
    records.FieldByName(QStringLiteral("Shorthand_Record_ID")).setValue(recordId);
    records.FieldByName(QStringLiteral("Shorthand_ID")).setValue(callId);
    // One of the two fields is set per row, matching the member that ready filled.
    if (m_inDatabase)
        records.FieldByName(QStringLiteral("Shorthand_Record_Body")).setValue(m_body);
    else
        records.FieldByName(QStringLiteral("Shorthand_Record_Path")).setValue(m_copy);
    records.Post();
}
