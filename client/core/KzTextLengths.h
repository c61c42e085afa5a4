#pragma once

class KzDataSet;

// A text of the current row that the database would cut or refuse (longer
// than its column, counted in characters) is reported before anything is
// sent: KzError "CustomerManagerDM_TextTooLong" with the column and its
// length. Texts without a length (memos) pass.
void kzCheckTextLengths(const KzDataSet &ds);
