// Call recordings of activities: played from the stored body (written to a
// new file in the client's private temporary folder) or from the stored
// path, and saved to a file the user chooses.
#include "client/customers/CustomerRecordings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <exception>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzProgramModule.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/kit/KzModuleDialogs.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Plays nothing: what the client has when the player's library cannot be
// loaded or makes no player on this machine (a recording that cannot be
// played is silent).
class KzSilentRecordPlayer : public KzRecordPlayer
{
public:
    void Close() override {}
    void Open(const QString &) override {}
    void Play() override {}
    void Stop() override {}
};

TCustomerManagerDMForm::RecordPlayerMaker &playerMaker()
{
    static TCustomerManagerDMForm::RecordPlayerMaker maker;
    return maker;
}

QString chooseRecordFile()
{
    KzRecordFileChoosing choosing;
    kzModuleDialogs().ask(choosing);
    return choosing.fileName;
}

KzError notFound()
{
    return KzError(kzUiText(QStringLiteral("IncomingManager_NotFind")));
}

// A stored path counts only as a file on this machine: a link or a device
// name is not a recording.
bool isLocalRecording(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

void writeFile(const QString &fileName, const QByteArray &body)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        throw KzError(kzUiText(QStringLiteral("CustomerManagerDM_RecordWriteError")).arg(fileName));
}

QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw KzError(kzUiText(QStringLiteral("IncomingManager_NotFind")));
    return file.readAll();
}

// The player's own failures are not the user's concern: the recording
// simply does not sound.
template <typename F>
void ignoringErrors(F &&work)
{
    try {
        work();
    } catch (...) {
    }
}

} // namespace

std::unique_ptr<KzRecordPlayer> kzMakeMediaRecordPlayer()
{
    // Loaded once and never unloaded: the players it made live on.
    using Factory = KzRecordPlayer *(*)();
    static const Factory factory = [] {
        QString why;
        auto found = reinterpret_cast<Factory>(
            kzResolveProgramModule(QLatin1String(kzMediaPlayerLibrary), "kzNewMediaRecordPlayer", &why));
        if (!found)
            qWarning("KzClient: the recording player is missing, recordings stay silent: %s", qUtf8Printable(why));
        return found;
    }();
    std::unique_ptr<KzRecordPlayer> player(factory ? factory() : nullptr);
    if (!player)
        return std::make_unique<KzSilentRecordPlayer>();
    return player;
}

QStringList kzMediaPlayerFolders()
{
    return kzProgramModuleFolders();
}

QString kzRecordFileName(const QString &chosen)
{
    if (chosen.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".wav");
}

void TCustomerManagerDMForm::setRecordPlayerMaker(RecordPlayerMaker maker)
{
    playerMaker() = std::move(maker);
}

KzRecordPlayer *TCustomerManagerDMForm::recordPlayer()
{
    if (!m_recordPlayer) {
        std::unique_ptr<KzRecordPlayer> made = playerMaker() ? playerMaker()() : kzMakeMediaRecordPlayer();
        m_recordPlayer = std::shared_ptr<KzRecordPlayer>(std::move(made));
    }
    return m_recordPlayer.get();
}

bool TCustomerManagerDMForm::loadRecord(const QString &Shorthand_Record_ID)
{
    if (Shorthand_Record_ID.isEmpty())
        return false;
    TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Incoming_GetRecord"),
                                                   {QStringLiteral("Shorthand_Record.Shorthand_Record_ID")},
                                                   {Shorthand_Record_ID}));
    return !TempDataSet.IsEmpty();
}

void TCustomerManagerDMForm::RecordPlayEx(const QString &Shorthand_Record_ID)
{
    std::exception_ptr failure;
    try {
        if (loadRecord(Shorthand_Record_ID)) {
            const QString path = TempDataSet.FieldByName(QStringLiteral("Shorthand_Record_Path")).AsString();
            QString fileName;
            if (path.isEmpty()) {
                const QString folder = DM_ClientForm->GetTempDir();
                if (folder.isEmpty())
                    throw KzError(
                        kzUiText(QStringLiteral("CustomerManagerDM_RecordWriteError")).arg(QStringLiteral("temp")));
                fileName = folder + NewGUIDText() + QStringLiteral(".wav");
                writeFile(fileName,
                          TempDataSet.FieldByName(QStringLiteral("Shorthand_Record_Body")).Value().toByteArray());
            } else if (!isLocalRecording(path)) {
                throw notFound();
            } else {
                fileName = path;
            }
            ignoringErrors([this, &fileName] {
                KzRecordPlayer *player = recordPlayer();
                player->Close();
                player->Open(fileName);
                player->Play();
            });
        }
    } catch (...) {
        failure = std::current_exception();
    }
    TempDataSet.Close();
    if (failure)
        std::rethrow_exception(failure);
}

void TCustomerManagerDMForm::RecordSaveEx(const QString &Shorthand_Record_ID)
{
    // An activity without a call record has nothing to save.
    if (Shorthand_Record_ID.isEmpty())
        return;
    const QString chosen = chooseRecordFile();
    if (chosen.isEmpty())
        return;
    std::exception_ptr failure;
    try {
        if (loadRecord(Shorthand_Record_ID)) {
            QByteArray body = TempDataSet.FieldByName(QStringLiteral("Shorthand_Record_Body")).Value().toByteArray();
            const QString path = TempDataSet.FieldByName(QStringLiteral("Shorthand_Record_Path")).AsString();
            // A recording kept as a file has no body: the copy is of the file.
            if (body.isEmpty()) {
                if (path.isEmpty() || !isLocalRecording(path))
                    throw notFound();
                body = readFile(path);
            }
            writeFile(kzRecordFileName(chosen), body);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    TempDataSet.Close();
    if (failure)
        std::rethrow_exception(failure);
}

void TCustomerManagerDMForm::RecordStopEx()
{
    ignoringErrors([this] { recordPlayer()->Stop(); });
}

namespace {

QString currentRecordID(const KzDataSet &ds)
{
    if (!ds.Active() || ds.IsEmpty())
        return QString();
    const KzField *field = ds.FindField(QStringLiteral("Shorthand_Record_ID"));
    return field ? field->AsString() : QString();
}

} // namespace

void TCustomerManagerDMForm::RecordPlay()
{
    RecordPlayEx(currentRecordID(Cust_ActiveDataSet));
}

void TCustomerManagerDMForm::RecordSave()
{
    RecordSaveEx(currentRecordID(Cust_ActiveDataSet));
}

void TCustomerManagerDMForm::RecordStop()
{
    RecordStopEx();
}
