#pragma once

#include <functional>

class QDialog;

// The preview and the designer are modal. Programs without a screen (and
// tests) may take over their modal run: the runner gets the dialog instead of
// its exec(). An empty runner gives the run back to exec().
void kzSetReportModalRunner(std::function<void(QDialog &dialog)> runner);
void kzRunReportModal(QDialog &dialog);
