#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include "common/packet/DataPacket.h"

class TDM_DataAccessForm;

// The kinds of customer list the customer data module loads.
enum class KzCustomerListKind {
    Standard = 0,       // owned and shared customers ("CustomerManagerDM_CustList")
    SearchTemplate = 1, // also the data scope; contact, order, contract and activity columns
    Keyword = 2,        // also the data scope; the keyword in customer and contact columns
};

// Who asks: the logged-in user, the user's rights group, and the user's
// setting HideCustomerList.
struct KzCustomerListScope
{
    QString User_ID;
    QString Right_Module_ID;
    bool HideCustomerList = false;
};

// One GetData call of the data access, ready to run.
struct KzCustomerListRequest
{
    QString QueryName;
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams;
    QVariantList CustomParamValues;

    KzDataPacket fetch(TDM_DataAccessForm &access) const;
};

// A list of kind `kind` with the caller's where-parameters. With
// HideCustomerList on, the standard and template lists drop the caller's
// parameters (the whole visible list); the keyword list takes the first of
// `ParamValues` as its keyword, also then.
KzCustomerListRequest kzCustomerListRequest(KzCustomerListKind kind, const QVariantList &Params,
                                            const QVariantList &ParamValues, const KzCustomerListScope &scope);

// The worktable lists: the visible customers whose `dateField` (Cust_NextTime,
// Cust_LastTime, Cust_RegTime) falls on `today`, at any time of that day;
// unless `allVisible`, only those the user owns. HideCustomerList does not apply.
KzCustomerListRequest kzCustomerListByDateRequest(bool allVisible, const QString &dateField, const QDate &today,
                                                  const KzCustomerListScope &scope);

// The visible customers among `Cust_IDs`, a list of quoted IDs ('id1','id2');
// the data engine refuses any other text.
KzCustomerListRequest kzCustomerListByCust_IDRequest(const QString &Cust_IDs, const KzCustomerListScope &scope);
