#pragma once

#include <QFont>

class QWidget;

// The four look-and-feel kinds a user can choose, numbered as the settings
// store them (the data-access module's FUISetting).
enum TKzLookAndFeelKind { lfFlat = 0, lfStandard = 1, lfUltraFlat = 2, lfOffice11 = 3 };

// Applies the kind's style preset to a window and everything in it: the
// standard kind keeps the desktop's native style, the three others each get a
// palette of their own on the Fusion style. Unknown kinds count as Office 11.
void kzApplyLookAndFeel(QWidget *window, int kind);
// The kind a window shows (lfOffice11 before any was applied).
int kzLookAndFeelOf(const QWidget *window);
// Whether the kind uses the desktop's native style.
bool kzNativeStyle(int kind);

// The client's font: "Tahoma" with the Chinese character set, which this
// system shows in Noto Sans CJK, at the given point size.
QFont kzClientFont(int pointSize);
