#pragma once

#include <QString>

class TKzRemoteObject;

// The operation log writer of one client session: who did what, from where,
// when, in which module. Entries go into table SystemLog through the engine
// of the current call, inside that call's transaction, so a change that is
// rolled back takes its log entries with it.
class TSystemLog
{
public:
    TSystemLog() = default;

    // Set by the owner before Init.
    QString SourceIP;
    QString UserName;

    // Reads the SystemOptions / SystemLog option once: the writer is active
    // only on a main database whose option is exactly "yes".
    void Init(TKzRemoteObject &ro);
    bool Actived() const { return m_active; }

    // With a query name: a window event ("InsertLog_..."); otherwise a data
    // change of `tableName` ("insert", "update", "delete"). Unlisted names
    // write nothing. Written through `ro`.
    void CreateLog(TKzRemoteObject &ro, const QString &queryName, const QString &tableName, const QString &operation);

    // The user's wording of a UI text; empty when there is none.
    static QString GetCaption(TKzRemoteObject &ro, const QString &key);

private:
    void WriteEntry(TKzRemoteObject &ro, const QString &parentKey, const QString &key, const QString &operation);

    bool m_active = false;
};
