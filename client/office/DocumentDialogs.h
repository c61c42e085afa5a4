#pragma once

class KzModuleDialogs;

// How the kit's dialogs answer the document data module's name and share
// requests (KzDocumentNaming, KzFolderSharing): the module's registration
// calls it.
void kzAddDocumentDialogs(KzModuleDialogs &dialogs);
