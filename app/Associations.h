#pragma once

// Which of the program's eight file types it is the user's default handler for, and making
// it so or giving a type back. A type points at the program when the user's mimeapps.list
// names the program's desktop entry for it; the default line it had before (its programs, in
// their order) is kept in the program key as "Backup " followed by the extension.

#include "app/FileTypes.h"

#include <array>

using SAssociations = std::array<bool, kFileTypes.size()>;

// Per type in kFileTypes order: whether the program is the user's default.
SAssociations ReadAssociations(const SDesktopFolders& folders);

// Whether the user's mimeapps.list can be written (it or its folder, made when missing).
bool AssociationsWritable(const SDesktopFolders& folders);

// Points each ticked type at the program, keeping its previous default line as the backup (a
// line led by another program replaces the backup, an absent one never does); gives each
// unticked type that points at the program the programs of its backup back, or no default of
// the user's when there is none.
// Types pointing elsewhere and unticked are left as they are. False when mimeapps.list could
// not be written.
bool ApplyAssociations(const SDesktopFolders& folders, const SAssociations& ticked);
