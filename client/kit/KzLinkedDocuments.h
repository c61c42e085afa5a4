#pragma once

class KzDataSet;
class QString;

// Shows the stored file the current row of a record's document list links
// to (its Document_ID, its Document_File_Name): the body is read from the
// document store and written to the user's temp folder for viewing. Nothing
// happens on an empty list or when the stored file is gone.
void kzViewLinkedDocument(const KzDataSet &links);

// Loads into `file` the store's row of the document file `fileID` (its name,
// size, time and owner); `file` is empty when the file left the store.
void kzLoadDocumentFile(KzDataSet &file, const QString &fileID);

// Links the current (appended) row of a document list to `file`: its
// Document_ID and, where the list has them, the file's name, size, time and
// owner.
void kzLinkDocumentFile(KzDataSet &links, const KzDataSet &file);
