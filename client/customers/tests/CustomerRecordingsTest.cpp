// Call recordings of activities, on a local SQLite file and on the throwaway
// PostgreSQL: playing the stored body from a new file in the private
// temporary folder, a stored path, a path that is gone, saving with and
// without ".wav", a record kept only as a file, and a player that fails.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include "CustomerActivitiesFixture.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerRecordings.h"
#include "client/kit/KzModuleDialogs.h"

namespace {

// Keeps a line per call; fails on request.
class FakePlayer : public KzRecordPlayer
{
public:
    // The log is kept by reference, so its lines outlive the player and the list must outlive it
    // too. The failing flag is copied, so a later change of the fixture's flag reaches only
    // players made after it.
    explicit FakePlayer(QStringList &log, bool failing) : m_log(log), m_failing(failing) {}
    void Close() override { call(QStringLiteral("Close")); }
    void Open(const QString &FileName) override { call(QStringLiteral("Open ") + FileName); }
    void Play() override { call(QStringLiteral("Play")); }
    void Stop() override { call(QStringLiteral("Stop")); }

private:
    // The line is logged before the throw, so a failing player still shows which call was tried.
    void call(const QString &line)
    {
        m_log << line;
        if (m_failing)
            throw KzError(QStringLiteral("no audio device"));
    }
    QStringList &m_log;
    bool m_failing;
};

// The length is given because the text holds zero bytes: 4 + 4 + 7 + 1 + 4 = 20. Without it the
// array would end at the first zero, after "RIFF".
const QByteArray kBody("RIFF\0\0\0\0WAVEfmt body", 20);

class CustomerRecordingsTest : public CustomerActivityModuleTest
{
protected:
    void SetUp() override
    {
        CustomerActivityModuleTest::SetUp();
        // A skip or a fatal failure in the base leaves only the base's function, so it has to be
        // asked for here before `dm` or the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The maker is set on the class, not on one form, and captures this fixture, which is why
        // TearDown clears it. It reads `failing` anew for each player it makes.
        TCustomerManagerDMForm::setRecordPlayerMaker([this] { return std::make_unique<FakePlayer>(played, failing); });
        // Answers the question for a file name with whatever `chosen` holds at that moment; an
        // empty name stands for a cancelled dialog.
        fileChooser.emplace([this](KzRecordFileChoosing &choosing) { choosing.fileName = chosen; });
        ASSERT_TRUE(writeFile(stored.filePath(QStringLiteral("call.wav")), QByteArray("stored file")));
        record(QStringLiteral("R-BODY"), kBody, QString());
        record(QStringLiteral("R-PATH"), QByteArray(), stored.filePath(QStringLiteral("call.wav")));
        // The folder exists but this file is never written, so only the file itself is missing.
        record(QStringLiteral("R-GONE"), QByteArray(), stored.filePath(QStringLiteral("gone.wav")));
        record(QStringLiteral("R-LINK"), QByteArray(), QStringLiteral("http://example.invalid/call.wav"));
        // Both columns become NULL, which differs from having no record at all: saving this one
        // reports an error, saving an unknown id does not.
        record(QStringLiteral("R-EMPTY"), QByteArray(), QString());
    }
    void TearDown() override
    {
        TCustomerManagerDMForm::setRecordPlayerMaker({});
        fileChooser.reset();
        CustomerActivityModuleTest::TearDown();
    }
    // A short write counts as a failure, because the number of bytes written is compared with the
    // size asked for.
    static bool writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    // The marker separates a file that cannot be opened from an empty one, so a comparison with
    // the expected bytes fails with a readable text.
    static QByteArray readFile(const QString &name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Null, not empty, decides: a null body or path is passed as an invalid QVariant, SQL's NULL,
    // while an empty but non-null one would be stored as an empty value.
    void record(const QString &id, const QByteArray &body, const QString &path)
    {
        insert(QStringLiteral("Shorthand_Record"),
               {{QStringLiteral("Shorthand_Record_ID"), id},
                {QStringLiteral("Shorthand_Record_Body"), body.isNull() ? QVariant() : QVariant(body)},
                {QStringLiteral("Shorthand_Record_Path"), path.isNull() ? QVariant() : QVariant(path)}});
    }
    QStringList tempFiles() const
    {
        return QDir(QDir(folder.path()).filePath(QStringLiteral("temp"))).entryList(QDir::Files);
    }

    QStringList played;
    bool failing = false;
    QString chosen;
    // Optional, so that the handler starts only once SetUp has got past its checks and ends in
    // TearDown before the base cleans up.
    std::optional<KzRequestPlay<KzRecordFileChoosing>> fileChooser;
    QTemporaryDir stored;
};

TEST_P(CustomerRecordingsTest, AStoredBodyPlaysFromANewPrivateFileAndAPathOnlyAsALocalFile)
{
    dm->RecordPlayEx(QStringLiteral("R-BODY"));
    // Fatal on purpose, since the indexes 0 to 2 are read next.
    ASSERT_EQ(played.size(), 3);
    // Cuts off "Open " (five characters) and leaves the file name the player was given.
    const QString file = played.at(1).mid(5);
    EXPECT_EQ(played.at(0), QStringLiteral("Close"));
    EXPECT_EQ(played.at(2), QStringLiteral("Play"));
    const QFileInfo info(file);
    EXPECT_EQ(info.absolutePath(), QDir(folder.path()).filePath(QStringLiteral("temp")));
    EXPECT_TRUE(info.fileName().endsWith(QLatin1String(".wav")));
    // Thirty-six characters of generated name and four of ".wav", 40 in all.
    EXPECT_EQ(info.fileName().size(), 36 + 4);
    // The zero bytes take part in the comparison, so a body cut at its first zero would be
    // noticed.
    EXPECT_EQ(readFile(file), kBody);
    // Of the folder's rights only these three bits are looked at; the owner's own rights do not
    // matter here.
    EXPECT_EQ(QFileInfo(info.absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              0);
    EXPECT_FALSE(dm->TempDataSet.Active());
    // Each play writes a file of its own.
    dm->RecordPlayEx(QStringLiteral("R-BODY"));
    // Two files after two plays also means that the second play did not remove the first one's
    // file.
    EXPECT_EQ(tempFiles().size(), 2);

    played.clear();
    // The opened name is the stored path itself, so a record kept as a file is played in place and
    // not copied to the temporary folder first.
    dm->RecordPlayEx(QStringLiteral("R-PATH"));
    EXPECT_EQ(
        played,
        (QStringList{QStringLiteral("Close"), QStringLiteral("Open ") + stored.filePath(QStringLiteral("call.wav")),
                     QStringLiteral("Play")}));

    // A record whose file cannot be reached, or whose path is a web address, gives the message; an
    // unknown or empty id ends silently. In all four cases the player is not even closed.
    const struct
    {
        const char *id;
        const char *error;
    } refused[] = {{"R-GONE", "录音文件无法找到！"}, {"R-LINK", "录音文件无法找到！"}, {"R-NONE", ""}, {"", ""}};
    for (const auto &r : refused) {
        SCOPED_TRACE(r.id);
        played.clear();
        EXPECT_EQ(errorOf([&] { dm->RecordPlayEx(QString::fromLatin1(r.id)); }), QString::fromUtf8(r.error));
        EXPECT_TRUE(played.isEmpty());
        EXPECT_FALSE(dm->TempDataSet.Active());
    }

    // The player's own failures are not reported.
    failing = true;
    // These calls are not wrapped in errorOf, so an exception that got out of them would fail the
    // test, and a message shown to the user would turn up in `messages.errors`.
    dm->RecordStopEx();
    dm->RecordPlayEx(QStringLiteral("R-PATH"));
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_P(CustomerRecordingsTest, SavingWritesTheBodyOrACopyOfTheStoredFile)
{
    QTemporaryDir out;
    const struct
    {
        const char *what;
        const char *id;
        const char *chosen;  // relative to `out`; empty: cancelled
        const char *written; // the file that must appear
        QByteArray content;
        const char *error;
    } cases[] = {
        {"body, .wav appended", "R-BODY", "a", "a.wav", kBody, ""},
        {"body, .wav kept", "R-BODY", "b.wav", "b.wav", kBody, ""},
        {"body, .WAV kept", "R-BODY", "c.WAV", "c.WAV", kBody, ""},
        {"a file's copy", "R-PATH", "d", "d.wav", QByteArray("stored file"), ""},
        {"a file that is gone", "R-GONE", "e", nullptr, {}, "录音文件无法找到！"},
        {"nothing stored", "R-EMPTY", "f", nullptr, {}, "录音文件无法找到！"},
        {"no such record", "R-NONE", "g", nullptr, {}, ""},
        {"cancelled", "R-BODY", "", nullptr, {}, ""},
    };
    // All cases write to the same folder, so each uses a file name of its own and the files are
    // counted anew before each save.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the first character is tested: "" gives a null name, the cancelled dialog, and "a"
        // becomes a full path inside `out`.
        chosen = *c.chosen ? out.filePath(QString::fromLatin1(c.chosen)) : QString();
        const int before = int(QDir(out.path()).entryList(QDir::Files).size());
        EXPECT_EQ(errorOf([&] { dm->RecordSaveEx(QString::fromLatin1(c.id)); }), QString::fromUtf8(c.error));
        EXPECT_FALSE(dm->TempDataSet.Active());
        if (c.written)
            EXPECT_EQ(readFile(out.filePath(QString::fromLatin1(c.written))), c.content);
        else
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), before);
    }
    // The ending is added, not exchanged, when the name has another one.
    EXPECT_EQ(kzRecordFileName(QStringLiteral("x.mp3")), QStringLiteral("x.mp3.wav"));
}

TEST_P(CustomerRecordingsTest, TheCommandsUseTheCurrentActivitysCallRecord)
{
    insert(QStringLiteral("Cust_Active"),
           {{QStringLiteral("Cust_Active_ID"), QStringLiteral("A-1")},
            {QStringLiteral("Cust_Active_Name"), QStringLiteral("来电")},
            {QStringLiteral("Shorthand_Record_ID"), QStringLiteral("R-PATH")},
            {QStringLiteral("Cust_Active_Done"), 0}});
    // The activity names the recording, and this row ties the activity to a customer.
    insert(QStringLiteral("Cust_Active_List"),
           {{QStringLiteral("Cust_Active_List_ID"), QStringLiteral("A-1-L")},
            {QStringLiteral("Cust_Active_ID"), QStringLiteral("A-1")},
            {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
            {QStringLiteral("Active_Type"), 0}});
    showTab(ctsActive);
    // No id is passed: the commands have to find R-PATH through the activity that is current on
    // the tab. Stop adds just its own line, without closing or opening anything.
    dm->Action(QLatin1String(KzCustomerCommand::RecordPlay))->trigger();
    dm->Action(QLatin1String(KzCustomerCommand::RecordStop))->trigger();
    EXPECT_EQ(
        played,
        (QStringList{QStringLiteral("Close"), QStringLiteral("Open ") + stored.filePath(QStringLiteral("call.wav")),
                     QStringLiteral("Play"), QStringLiteral("Stop")}));
    QTemporaryDir out;
    // Chosen without an ending, so the file to look for is "saved.wav".
    chosen = out.filePath(QStringLiteral("saved"));
    dm->Action(QLatin1String(KzCustomerCommand::RecordSave))->trigger();
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("saved.wav"))), QByteArray("stored file"));
}

INSTANTIATE_TEST_SUITE_P(Roads, CustomerRecordingsTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
