// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/base/profile.h"

#include <filesystem>
#include <string_view>

namespace tessaly {

// The folders the conversions write into, remembered in the profile (section "Conversions"), one
// per kind of conversion, and the MetaStock folder last opened or converted into.
enum class ConversionKind { Ascii, MetaStock };

// The folder a conversion of that kind wrote into last, or, before its first run, a folder of its
// own under the user's documents ("Tessaly/ASCII", "Tessaly/MetaStock"). The library folder
// `dataFolder` is never the answer: converted files do not belong among the data files.
std::filesystem::path OutputFolderFor(const Profile& profile, ConversionKind kind,
                                      const std::filesystem::path& dataFolder);
void RememberOutputFolder(Profile& profile, ConversionKind kind, const std::filesystem::path& folder);

// The MetaStock folder last converted into or opened in the MetaStock Folder dialog; empty before.
std::filesystem::path LastMetaStockFolder(const Profile& profile);
void RememberMetaStockFolder(Profile& profile, const std::filesystem::path& folder);

// Makes sure `folder` is one converted files can go into: an empty text is refused, a missing
// folder is created after one question, a file of that name is refused. Every refusal and error is
// shown through `messages`, naming the folder and the reason; false then, and nothing was written.
bool PrepareOutputFolder(const std::filesystem::path& folder, bool typedEmpty, MessageBoxes& messages);

} // namespace tessaly
