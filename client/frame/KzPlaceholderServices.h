#pragma once

// Until the modules that serve them land, what other modules call of them
// answers with the frame's placeholders: their dialogs open as placeholder
// dialogs, a mail or short message shows whom it would have gone to, the
// document picker chooses nothing, a backup completes nothing. A module that
// lands installs its own face, and these stay unused.
void kzInstallPlaceholderServices();
