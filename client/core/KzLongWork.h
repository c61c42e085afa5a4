#pragma once

#include <QString>

#include <functional>

// Runs work that can take seconds or minutes (backup, restore) on a worker
// thread, so that the user interface keeps painting; while it runs a modal
// progress dialog with `label` stands in front of the windows (none without a
// widget application). Returns when the work ended; a KzError or other
// exception of the work is raised again here, on the caller's thread.
//
// The work must not touch widgets or objects the main thread uses meanwhile.
void kzRunLongWork(const QString &label, const std::function<void()> &work);
