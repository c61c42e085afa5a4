#pragma once

// The widget faces of what client/core only asks for: message boxes and the
// busy notice (KzClientMessages), the progress dialog of long work
// (kzRunLongWork) and the captions of windows (TDM_CustomFieldForm). KzClient
// installs them once at start, after creating its QApplication; without them
// the core runs headless.
void kzInstallWidgetServices();

void kzInstallMessageBoxes();
void kzInstallLongWorkDialog();
void kzInstallWindowCaptions();
