#pragma once

struct KzCatalogueEntry;

// Where the build puts the checked, packed built-in catalogue (made by the
// kz_catalogue_pack tool from the files under resources/catalogue/).
inline constexpr const char *kzPackedCatalogueResource = ":/kz/packed/catalogue.kzc";

// KzError naming the entry's file and line when it says nobody's right: no
// query reaches the server without a rule, however the catalogue was read.
void kzRequireCallRight(const KzCatalogueEntry &entry);
