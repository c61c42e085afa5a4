#pragma once

#include <QString>

class KzDataSet;
struct KzDataPacket;

// A document list's row as the database holds it now, after a review, an
// unreview or a refused action: `stored` is the list query's answer for the
// key (empty when the document is gone or no longer the user's to see). The
// row takes the stored values, or leaves the list, without entering the
// list's change log; the grid repaints once. True when the lines of the list
// need loading again: the row was the current one, or it left the list.
bool kzRefreshListedRow(KzDataSet &list, const QString &keyField, const QString &key, const KzDataPacket &stored);
