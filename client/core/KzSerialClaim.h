#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

#include "common/packet/DataPacket.h"

class KzRoad;
class TDM_DataAccessForm;
struct KzSerialKind;

// The data calls a claim makes, on whichever side holds the unit of work.
struct KzSerialCalls
{
    std::function<KzDataPacket(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                               const QString &CustomParams, const QVariantList &CustomParamValues)>
        getData;
    std::function<void(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                       const QString &CustomParams, const QVariantList &CustomParamValues)>
        execSQL;
    std::function<bool()> inWork;

    static KzSerialCalls of(KzRoad &road);
    static KzSerialCalls of(TDM_DataAccessForm &dataAccess);
};

// The serial number of one kind's series (prefix + a tail of fixed length).
//
// next() reads the highest number in use and computes the one after it: what
// a window shows while the user edits. Two users doing so at once get the
// same number, so the save claims it: claim() runs inside the saving unit of
// work, locks the series (a row of table SerialLock, held until the unit
// ends), reads the highest number again under that lock and answers the
// number to store. Numbers of other users' units that have not ended yet are
// seen once they commit, so no two saved records share a number.
class KzSerialClaim
{
public:
    // KzError for an unknown option key.
    KzSerialClaim(KzSerialCalls calls, const QString &optionKey, const QString &prefix, int length);

    // The number after the highest in use.
    QString next();
    // Inside a unit of work: locks the series; an empty `typed` gives the next
    // free number, a typed one is checked and answered back, or refused with
    // takenMessage (a UI text with %1 for the number; default
    // "KzSerialClaim_Taken") when a record of the kind already holds it.
    QString claim(const QString &typed, const QString &takenMessage = QString());

    const KzSerialKind &kind() const { return *m_kind; }

private:
    QString highestInUse();
    bool exists(const QString &number);

    KzSerialCalls m_calls;
    const KzSerialKind *m_kind;
    QString m_prefix;
    int m_length;
};

// Inside a unit of work: takes the lock row of one value of a kind (a
// customer's name), the series' lock mechanism, so that units checking that
// no record holds the value and storing it run one after another: two users
// saving one new name at once, or a rename racing an insert, never both
// store it. Values compare ignoring case and surrounding blanks. KzError
// outside a unit.
void kzLockValue(const KzSerialCalls &calls, const QString &kind, const QString &value);
// The same for many values of one kind in one call (a unit that stores many
// names). The lock rows are taken in the order of their lock names, so two
// units locking overlapping values never wait for each other in a circle.
void kzLockValues(const KzSerialCalls &calls, const QString &kind, const QStringList &values);
