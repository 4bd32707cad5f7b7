// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/volumes.h"

#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessaly;
using tessaly::test::TempFolder;

namespace {

// One row of the mount table: the volume as read from it, whether IsUserVolume must keep it, and
// the label it must get when kept. The volume's first three fields are mount point, file system
// type and device, as the brace lists below show; hidden rows carry an empty label that is never
// compared.
struct VolumeCase {
    MountedVolume volume;
    bool shown;
    const char* label;
};

// Google Test calls this to print a parameter in failure output, so a failing row names its
// device, mount point and type rather than raw bytes.
void PrintTo(const VolumeCase& c, std::ostream* out) {
    *out << c.volume.device << " on " << c.volume.mountPoint << " (" << c.volume.fileSystemType << ")";
}

class VolumeTableTest : public testing::TestWithParam<VolumeCase> {};

// Every row checks the filter; only rows expected to be shown go on to check the kind from
// ClassifyVolume and the label built from that kind and the mount point.
TEST_P(VolumeTableTest, ShownAndLabelledByKind) {
    const VolumeCase& entry = GetParam();
    EXPECT_EQ(IsUserVolume(entry.volume), entry.shown) << entry.volume.mountPoint;
    if (entry.shown) {
        EXPECT_EQ(VolumeLabel(ClassifyVolume(entry.volume), entry.volume.mountPoint), entry.label);
    }
}

// Rows pair look-alikes to pin the rules down. An overlay root is a local disk while overlay under
// the container store is hidden. tmpfs at /tmp is a RAM disk while /dev/shm, /run and
// /run/user/1000 are hidden, yet /running is shown, so /run is matched as a whole path component.
// Loop devices are hidden whatever their file system, as are /boot/efi, a relative mount point and
// /etc/hosts with both trailing flags false. iso9660 and udf win over the /media rule, and a true
// fourth field makes /mnt/card removable.
INSTANTIATE_TEST_SUITE_P(
    MountTable, VolumeTableTest,
    testing::Values(
        VolumeCase{{"/", "ext4", "/dev/nvme0n1p2"}, true, "Local Disk (/)"},
        VolumeCase{{"/", "overlay", "overlay"}, true, "Local Disk (/)"},
        VolumeCase{{"/home", "btrfs", "/dev/sda3"}, true, "Local Disk (/home)"},
        VolumeCase{{"/mnt/archive", "xfs", "/dev/sdc1"}, true, "Local Disk (/mnt/archive)"},
        VolumeCase{{"/mnt/windows", "fuseblk", "/dev/sda1"}, true, "Local Disk (/mnt/windows)"},
        VolumeCase{{"/mnt/card", "vfat", "/dev/mmcblk0p1", true}, true, "Removable (/mnt/card)"},
        VolumeCase{{"/media/anna/STICK", "vfat", "/dev/sdb1"}, true, "Removable (/media/anna/STICK)"},
        VolumeCase{{"/run/media/anna/USB", "exfat", "/dev/sdd1"}, true, "Removable (/run/media/anna/USB)"},
        VolumeCase{{"/media/anna/DISC", "iso9660", "/dev/sr0"}, true, "CD/DVD Drive (/media/anna/DISC)"},
        VolumeCase{{"/mnt/dvd", "udf", "/dev/sr1"}, true, "CD/DVD Drive (/mnt/dvd)"},
        VolumeCase{{"/tmp", "tmpfs", "tmpfs"}, true, "RAM Disk (/tmp)"},
        VolumeCase{{"/mnt/scratch", "ramfs", "ramfs"}, true, "RAM Disk (/mnt/scratch)"},
        VolumeCase{{"/mnt/share", "nfs4", "server:/export"}, true, "Unknown Drive (/mnt/share)"},
        VolumeCase{{"/mnt/office", "cifs", "//server/office"}, true, "Unknown Drive (/mnt/office)"},
        VolumeCase{{"/mnt/odd", "weirdfs", "/dev/odd"}, true, "Unknown Drive (/mnt/odd)"},
        VolumeCase{{"/proc", "proc", "proc"}, false, ""},
        VolumeCase{{"/sys/fs/cgroup", "cgroup2", "cgroup2"}, false, ""},
        VolumeCase{{"/dev/shm", "tmpfs", "tmpfs"}, false, ""},
        VolumeCase{{"/run", "tmpfs", "tmpfs"}, false, ""},
        VolumeCase{{"/run/user/1000", "tmpfs", "tmpfs"}, false, ""},
        VolumeCase{{"/running", "ext4", "/dev/sde1"}, true, "Local Disk (/running)"},
        VolumeCase{{"/boot/efi", "vfat", "/dev/nvme0n1p1"}, false, ""},
        VolumeCase{{"/snap/core22/1380", "squashfs", "/dev/loop3"}, false, ""},
        VolumeCase{{"/mnt/image", "ext4", "/dev/loop7"}, false, ""},
        VolumeCase{{"/var/lib/docker/overlay2/abc/merged", "overlay", "overlay"}, false, ""},
        VolumeCase{{"/etc/hosts", "ext4", "/dev/sda1", false, false}, false, ""},
        VolumeCase{{"relative", "ext4", "/dev/sda1"}, false, ""}));

// A stick is named by its label where it has one; other volumes keep their mount point.
TEST(VolumeLabelTest, RemovableVolumesByTheirLabel) {
    EXPECT_EQ(VolumeLabel(VolumeKind::Removable, "/media/anna/3A1F-22C0", "STICK"), "Removable (STICK)");
    EXPECT_EQ(VolumeLabel(VolumeKind::Removable, "/media/anna/3A1F-22C0", ""),
              "Removable (/media/anna/3A1F-22C0)");
    EXPECT_EQ(VolumeLabel(VolumeKind::Fixed, "/mnt/archive", "ARCHIVE"), "Local Disk (/mnt/archive)");
    // VolumeRoots carries the volume's last field into the label: this vfat volume under /media,
    // with STICK in that field, comes out named by it rather than by its mount point.
    const std::vector<VolumeRoot> roots =
        VolumeRoots({{"/media/anna/3A1F-22C0", "vfat", "/dev/sdb1", true, true, "STICK"}});
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].label, "Removable (STICK)");
}

// Six entries give four roots: /proc is dropped as a system mount, the second STICK entry as a
// repeat, and / moves to the front although listed third, while the rest keep their input order.
TEST(VolumeRootsTest, RootFirstEachMountPointOnceAndSystemMountsLeftOut) {
    const std::vector<MountedVolume> mounted = {
        {"/proc", "proc", "proc"},
        {"/media/anna/STICK", "vfat", "/dev/sdb1"},
        {"/", "ext4", "/dev/sda2"},
        {"/home", "ext4", "/dev/sda3"},
        {"/media/anna/STICK", "vfat", "/dev/sdb1"},
        {"/media/anna/DISC", "iso9660", "/dev/sr0"},
    };
    const std::vector<VolumeRoot> roots = VolumeRoots(mounted);
    ASSERT_EQ(roots.size(), 4u);
    EXPECT_EQ(roots[0].label, "Local Disk (/)");
    EXPECT_EQ(roots[1].label, "Removable (/media/anna/STICK)");
    EXPECT_EQ(roots[2].label, "Local Disk (/home)");
    EXPECT_EQ(roots[3].label, "CD/DVD Drive (/media/anna/DISC)");
    EXPECT_TRUE(HasDiscImage(roots[3].kind));
    EXPECT_FALSE(HasDiscImage(roots[0].kind));
}

// VolumeOf returns the index of the root whose mount point is the longest whole-component prefix
// of the path. A path ending in database/ shares the characters of the data mount point but not
// its last component, so it falls back to /home at 1; /homework/ likewise falls back to / at 0. A
// trailing slash makes no difference, and a relative path or an empty list gives -1.
TEST(VolumeRootsTest, LongestMountPointHoldsAPath) {
    const std::vector<VolumeRoot> roots = {
        {"/", "Local Disk (/)", VolumeKind::Fixed},
        {"/home", "Local Disk (/home)", VolumeKind::Fixed},
        {"/home/anna/data", "Unknown Drive (/home/anna/data)", VolumeKind::Unknown},
    };
    EXPECT_EQ(VolumeOf(roots, "/home/anna/data/stocks/"), 2);
    EXPECT_EQ(VolumeOf(roots, "/home/anna/data"), 2);
    EXPECT_EQ(VolumeOf(roots, "/home/anna/database/"), 1);
    EXPECT_EQ(VolumeOf(roots, "/homework/"), 0);
    EXPECT_EQ(VolumeOf(roots, "/"), 0);
    EXPECT_EQ(VolumeOf(roots, "relative/path"), -1);
    EXPECT_EQ(VolumeOf({}, "/home"), -1);
}

TEST(RemovableDeviceTest, ReadsTheFlagOfTheDiskOfAPartition) {
    // The kernel's block folder: each entry a link to the device's folder; partitions inside disks.
    TempFolder sys;
    const auto devices = sys / "devices";
    std::filesystem::create_directories(devices / "sdb" / "sdb1");
    std::filesystem::create_directories(devices / "sda" / "sda1");
    std::filesystem::create_directories(devices / "sr0");
    // The flag files end in a newline as the kernel writes them, and the expectations below need
    // the reader to accept it.
    tessaly::test::WriteFile(devices / "sdb" / "removable", "1\n");
    tessaly::test::WriteFile(devices / "sdb" / "sdb1" / "partition", "1\n");
    tessaly::test::WriteFile(devices / "sda" / "removable", "0\n");
    tessaly::test::WriteFile(devices / "sda" / "sda1" / "partition", "1\n");
    tessaly::test::WriteFile(devices / "sr0" / "removable", "1\n");
    const auto block = sys / "block";
    std::filesystem::create_directories(block);
    // Each link leads to the device's folder, so a partition's link lands inside its disk's
    // folder, one level below the disk's flag.
    std::filesystem::create_directory_symlink(devices / "sdb" / "sdb1", block / "sdb1");
    std::filesystem::create_directory_symlink(devices / "sda" / "sda1", block / "sda1");
    std::filesystem::create_directory_symlink(devices / "sr0", block / "sr0");

    // sdb1 is a partition, so its answer comes from sdb's flag of 1; sr0 is a whole disk read from
    // its own flag; sda1's disk says 0. A device with no entry, a name outside /dev and a /dev/..
    // that climbs out all give false.
    EXPECT_TRUE(IsRemovableDevice("/dev/sdb1", block));
    EXPECT_TRUE(IsRemovableDevice("/dev/sr0", block));
    EXPECT_FALSE(IsRemovableDevice("/dev/sda1", block));
    EXPECT_FALSE(IsRemovableDevice("/dev/sdz9", block));
    EXPECT_FALSE(IsRemovableDevice("tmpfs", block));
    EXPECT_FALSE(IsRemovableDevice("/dev/..", block));
}

} // namespace
