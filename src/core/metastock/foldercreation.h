// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/metastock/metastockerror.h"

#include <filesystem>

namespace tessaly::metastock {

// Makes `folder` a MetaStock folder, so that a crash at any moment leaves either no MetaStock folder
// or one that opens. A folder that does not exist is built whole (empty MASTER and EMASTER) under a
// temporary name beside it and renamed into place. An existing folder is given the master files it
// lacks, each written under a temporary name and renamed, EMASTER before MASTER; a missing MASTER
// beside an EMASTER is made empty, for MetaLib::SyncMasterWithEmaster to complete. Left alone: master
// files already there, a folder with MASTER but no EMASTER (which does not open), and one holding data
// files but neither master file, whose histories only a repair lists again.
MetaStockResult CreateFolder(const std::filesystem::path& folder);

} // namespace tessaly::metastock
