#pragma once

#include "common/protocol/KzBlockBudget.h"
#include "common/protocol/SocketDispatcher.h"
#include "common/settings/KzServerConfig.h"

#include <QtGlobal>

// What a client may cost the server before and after it proved a user, from
// the settings (each optional, with its default):
//   PreLoginBlockSize         bytes of one block before the proof (65536)
//   PreLoginTimeout           seconds a connection may stay without a proof (120)
//   BlockTimeout              seconds one block may take to arrive (60, plus
//                             its payload's time at 16 KiB/s)
//   MaxConnectionsPerAddress  connections from one address at once (64)
//   ReceiveMemoryMB           MiB of received blocks held at once, all
//                             connections together (512)
// Times accept fractions ("0.5"). A value that is not a positive number stops
// the start with a message naming the setting.
struct KzServerLimits
{
    qint64 preLoginBlockBytes = TSocketDispatcher::DefaultPreLoginBlockBytes;
    int preLoginTimeoutMs = TSocketDispatcher::DefaultPreLoginTimeoutMs;
    int blockTimeoutMs = TSocketDispatcher::DefaultBlockTimeoutMs;
    int maxConnectionsPerAddress = TSocketDispatcher::DefaultMaxConnectionsPerAddress;
    qint64 receiveMemoryBytes = KzBlockBudget::kDefaultCapacity;

    static KzServerLimits fromConfig(const KzServerConfig &config);
};
