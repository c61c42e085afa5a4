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
// and what one proven user's sessions may hold together, so that one user
// never starves the others:
//   UserReceiveMemoryMB       MiB of that memory (half of ReceiveMemoryMB)
//   UserPoolShare             engines lent at once, calls and units of work
//                             (PoolSize - 1; the whole pool up to 3 engines)
//   UserWorkUnits             open units of work (UserPoolShare)
//   MaxWorkTime               seconds a unit of work may stay open, whatever
//                             calls it makes (300)
//   LockWait                  seconds a statement waits for a row another
//                             unit holds (30, below the 180 s statement limit)
// Times accept fractions ("0.5"). A value that is not a positive number stops
// the start with a message naming the setting.
struct KzServerLimits
{
    qint64 preLoginBlockBytes = TSocketDispatcher::DefaultPreLoginBlockBytes;
    int preLoginTimeoutMs = TSocketDispatcher::DefaultPreLoginTimeoutMs;
    int blockTimeoutMs = TSocketDispatcher::DefaultBlockTimeoutMs;
    int maxConnectionsPerAddress = TSocketDispatcher::DefaultMaxConnectionsPerAddress;
    qint64 receiveMemoryBytes = KzBlockBudget::kDefaultCapacity;
    qint64 userReceiveMemoryBytes = 0; // 0: half of receiveMemoryBytes
    int userPoolShare = 0;             // 0: from the pool's size
    int userWorkUnits = 0;             // 0: from the pool's size
    int maxWorkMs = 300 * 1000;
    int lockWaitMs = 30 * 1000;

    qint64 receiveShareBytes() const;
    int enginesPerUser(int poolSize) const;
    int workUnitsPerUser(int poolSize) const;

    static KzServerLimits fromConfig(const KzServerConfig &config);
};
