#pragma once

#include <QString>

#include <functional>

// Runs work that can take seconds or minutes (backup, restore) on a worker
// thread, so that the user interface keeps painting; while it runs the
// installed indicator shows `label` (the widget side installs a modal progress
// dialog; none is shown without one). Returns when the work ended; a KzError
// or other exception of the work is raised again here, on the caller's thread.
//
// The work must not touch widgets or objects the main thread uses meanwhile.
void kzRunLongWork(const QString &label, const std::function<void()> &work);

// Shows long work: called on the caller's thread when the work starts, returns
// what ends the showing (called when the work ended).
using KzLongWorkIndicator = std::function<std::function<void()>(const QString &label)>;
// An empty indicator shows nothing.
void kzSetLongWorkIndicator(KzLongWorkIndicator indicator);
