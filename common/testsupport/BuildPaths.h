#pragma once

#include <QString>

// Where the source tree and the built programs lie, found when the test or
// benchmark runs instead of compiled in, so that no unit's compile line names
// a folder and another clone's build reuses the compiler cache. Each may be
// given in the environment (KZ_SOURCE_DIR, KZ_CLIENT_PATH, KZ_APPSERVER_PATH);
// otherwise the build folder is the nearest folder above the running program
// that holds CMakeCache.txt, and the source folder the one that cache names.

// The build folder; empty when the program does not lie in one.
QString kzBuildDir();
// The top of the source tree; empty when neither the environment nor the
// build folder names it.
QString kzSourceDir();
// `relative` below the top of the source tree ("resources/help").
QString kzSourcePath(const QString &relative);
// A program built into the build folder ("bench/bench_launch").
QString kzBuiltProgram(const QString &relative);
QString kzClientPath();
QString kzAppServerPath();
