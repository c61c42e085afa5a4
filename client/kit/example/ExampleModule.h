#pragma once

// The smallest module built on the kit: a notes window with a list and three
// detail tabs (the third loads the current note's steps, checks them and has
// a menu), three commands, one field group and one scripted-run verb,
// registered by one call. Its files are the skeleton every module starts
// from (README.md beside them walks through them).

// The module's one registration call.
void kzRegisterExampleModule();
