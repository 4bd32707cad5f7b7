// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/folders.h"

#include "support/tempfolder.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(AssetFolder, InstalledTreeWinsOverTheExecutablesFolder) {
    test::TempFolder root;
    const std::filesystem::path bin = root.Path() / "bin";
    std::filesystem::create_directories(bin);
    // With no share/tessaly beside it, the executable's own folder is the asset folder.
    EXPECT_EQ(AssetFolderFor(bin), bin);

    std::filesystem::create_directories(root.Path() / "share" / "tessaly");
    // Once root/share/tessaly exists, it is chosen over bin.
    EXPECT_EQ(AssetFolderFor(bin), root.Path() / "share" / "tessaly");
}

} // namespace
} // namespace tessaly
