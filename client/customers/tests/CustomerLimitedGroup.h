/*
 * Passes the caller's database, client and name-number pairs on to kzLoginLimitedGroup with one
 * fixed ID, so customer tests need not repeat it.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "ModuleClientTest.h"
#include "client/core/DM_Client.h"
#include "common/schema/KzSchema.h"

// The customer tests' limited group (see kzLoginLimitedGroup).
inline void kzLoginLimitedCustomerGroup(const TestMainDb &db, TDM_ClientForm &client,
                                        const QList<QPair<QString, int>> &bits)
{
    kzLoginLimitedGroup(db, client, QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000ED"), bits);
}
