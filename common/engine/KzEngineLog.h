#pragma once

#include <QLoggingCategory>

// The engine's log: failed statements and reads with their SQL text go here
// (stderr and the program's log file), never into files of their own.
Q_DECLARE_LOGGING_CATEGORY(kzEngineLog)
