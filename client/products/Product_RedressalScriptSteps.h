#pragma once

// Adds the storage-transfer window's row to the document steps' table.
void kzAddRedressalDocumentRow();
