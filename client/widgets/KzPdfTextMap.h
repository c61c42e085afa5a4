#pragma once

#include <QByteArray>
#include <QString>

class QPrinter;

// Qt's PDF writer tells readers which character each glyph stands for (a
// font's ToUnicode map) by the lowest code point the font gives that glyph.
// The CJK fonts share one glyph between many ideographs and their radicals
// (户 and ⼾ U+2F3E, 人 and ⼈ U+2F08), so the map names the radical and a
// search for "客户" in a printed order finds nothing. These mend the map: a
// radical becomes the ideograph it stands for, a control character sharing
// the space glyph a space. Each entry keeps its length, so the file's object
// offsets stay valid.

// The PDF with its text maps mended; other bytes unchanged.
QByteArray kzMendPdfTextMap(QByteArray pdf);
// Mends a written file in place; false when it cannot be read or written.
bool kzMendPdfTextMapFile(const QString &fileName);
// After a print job: mends the file when the printer wrote a PDF.
void kzMendPrintedPdf(const QPrinter &printer);
