#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include "common/types/KzError.h"

// The short-message web service: SOAP 1.1, document style, UTF-8, posted
// straight to its endpoint (no service description is read). The SOAP action
// is the namespace followed by the operation; the answer stands in
// <Op>Result of <Op>Response. Every operation is led by the account name and
// its password. Calls wait for the answer with the window's events running.
class NoteServiceSoap
{
public:
    // Why a call failed. NotConfigured: the workstation names no usable
    // endpoint (nothing was tried); Transport: no answer at all (the
    // connection failed or timed out, an empty body); Fault: the service's
    // fault text; BadReply: an answer that is not this service's (not a SOAP
    // envelope, no result, a value of the wrong type, larger than 1 MB).
    enum class FailureKind { NotConfigured, Transport, Fault, BadReply };
    class Failure : public KzError
    {
    public:
        Failure(FailureKind kind, const QString &message) : KzError(message), m_kind(kind) {}
        FailureKind kind() const { return m_kind; }

    private:
        FailureKind m_kind;
    };

    static constexpr qint64 MostReplyBytes = 1024 * 1024;

    NoteServiceSoap(const QUrl &endpoint, const QString &nameSpace, int timeoutMs = 30000);
    // The workstation's settings NoteServiceURL and NoteServiceNamespace.
    static NoteServiceSoap fromSettings();

    int GetNoteLen(const QString &UserName, const QString &PassWord);
    QString SendSM(const QString &UserName, const QString &PassWord, const QString &pMobileList,
                   const QString &szContent);
    int QueryAccount(const QString &UserName, const QString &PassWord);
    bool ChangePassword(const QString &UserName, const QString &OldPassWord, const QString &NewPassword);
    bool ChangeUnderwrite(const QString &UserName, const QString &PassWord, const QString &Underwrite);
    QString GetUnderwrite(const QString &UserName, const QString &PassWord);

    // One operation with its parameters in order; the text of its result.
    QString call(const QString &operation, const QList<QPair<QString, QString>> &parameters);

    // The request body of an operation (tests and the benchmark).
    QByteArray envelope(const QString &operation, const QList<QPair<QString, QString>> &parameters) const;
    // The result text of an answer body; Failure when it is not one.
    static QString resultOf(const QString &operation, const QByteArray &body);

private:
    static int asInteger(const QString &operation, const QString &text);
    static bool asBoolean(const QString &operation, const QString &text);
    QUrl m_endpoint;
    QString m_namespace;
    int m_timeoutMs;
};
