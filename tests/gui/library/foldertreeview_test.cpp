// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/foldertreeview.h"

#include "support/foldertext.h"
#include "support/tempfolder.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

using namespace Qt::StringLiterals;
using namespace tessaly;
using tessaly::test::Folder;
using tessaly::test::TempFolder;

namespace {

// Lists the display names under parent in row order; an invalid parent lists the volumes.
QStringList Children(FolderTreeView& tree, const QModelIndex& parent) {
    QStringList names;
    for (int row = 0; row < tree.Model().rowCount(parent); ++row)
        names << tree.Model().index(row, 0, parent).data().toString();
    return names;
}

} // namespace

class FolderTreeViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void FoldersSortedHiddenLeftOutUnlessRemembered() {
        TempFolder disk;
        // Creates folders differing only in case, a hidden folder with a child, and a file x.csv.
        for (const char* name : {"b", "A", "a", ".hidden/inner", "c"})
            std::filesystem::create_directories(disk / name);
        disk.Write("x.csv", "");
        FolderTreeView tree(
            {{disk.Path().string(), "Local Disk (" + disk.Path().string() + ")", VolumeKind::Fixed}});
        // The tester checks the model's consistency while the test runs and reports through
        // QtTest.
        QAbstractItemModelTester tester(&tree.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy selected(&tree, &FolderTreeView::FolderSelected);

        // RestoreLastFolder returns the folder it opened, and FolderSelected fires once.
        QCOMPARE(tree.RestoreLastFolder(Folder(disk.Path())), Folder(disk.Path()));
        const QModelIndex root = tree.Model().index(0, 0);
        // The hidden folder and the file x.csv are not listed.
        QCOMPARE(Children(tree, root), (QStringList{u"A"_s, u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(selected.count(), 1);
        // The title is the root folder's cleaned path, not the volume's title.
        QCOMPARE(tree.CurrentTitle(), QDir::cleanPath(Folder(disk.Path())));

        // The walk opens a hidden folder on the remembered path.
        FolderTreeView again({{disk.Path().string(), "Local Disk", VolumeKind::Fixed}});
        QCOMPARE(again.RestoreLastFolder(Folder(disk / ".hidden")), Folder(disk / ".hidden"));
        QCOMPARE(again.CurrentTitle(), u".hidden"_s);
        // Once the hidden folder is open, its own children are listed.
        QCOMPARE(Children(again, again.currentIndex()), QStringList{u"inner"_s});
    }

    // A deep current folder in a narrow pane is scrolled to, its name starting inside the pane.
    void DeepCurrentFolderIsScrolledIntoView() {
        TempFolder disk;
        std::filesystem::path deep = disk.Path();
        // Twelve long nested names plus 60 siblings put the current item far down and to the right
        // in a 180 by 200 pane.
        for (int level = 0; level < 12; ++level)
            deep /= "folder-with-a-long-name-" + std::to_string(level);
        std::filesystem::create_directories(deep);
        for (int sibling = 0; sibling < 60; ++sibling)
            std::filesystem::create_directories(disk / ("sibling-" + std::to_string(sibling)));
        FolderTreeView tree({{disk.Path().string(), "Local Disk", VolumeKind::Fixed}});
        tree.resize(180, 200);
        tree.RestoreLastFolder(Folder(deep));
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // QTRY_VERIFY retries until the scroll after show has brought the item's corner into the
        // viewport.
        QTRY_VERIFY(tree.viewport()->rect().contains(tree.visualRect(tree.currentIndex()).topLeft()));
        QCOMPARE(tree.currentIndex(), tree.IndexOfFolder(Folder(deep)));
        // The item must start in the left half of the pane, not merely somewhere inside it.
        QVERIFY(tree.visualRect(tree.currentIndex()).left() < tree.viewport()->width() / 2);
    }

    void ExpandButtonReadsAFolderOnceAndUnreadableFoldersStayEmpty() {
        TempFolder disk;
        std::filesystem::create_directories(disk / "data/inner");
        FolderTreeView tree({{disk.Path().string(), "Local Disk", VolumeKind::Fixed}});
        tree.RestoreLastFolder(Folder(disk.Path()));
        const QModelIndex data = tree.IndexOfFolder(Folder(disk / "data"));
        // Before it is expanded, data already reports children, so it shows an expand button.
        QVERIFY(tree.Model().hasChildren(data));
        tree.expand(data);
        QCOMPARE(Children(tree, data), QStringList{u"inner"_s});
        // The current folder is what was clicked, not what was expanded.
        QCOMPARE(tree.CurrentFolder(), Folder(disk.Path()));

        const QModelIndex inner = tree.IndexOfFolder(Folder(disk / "data/inner"));
        // inner is deleted on disk after being listed, so expanding it finds nothing and its
        // button goes away.
        std::filesystem::remove(disk / "data/inner");
        tree.expand(inner);
        QCOMPARE(tree.Model().rowCount(inner), 0);
        QVERIFY(!tree.Model().hasChildren(inner));
    }

    // A folder shows an expand button only when it has subfolders a user sees, which is looked at
    // beside the window once the folder is listed.
    void ExpandButtonsOnlyWhereThereAreSubfolders() {
        TempFolder disk;
        // with holds a visible subfolder, without only a file, and hiddenonly only a hidden
        // folder.
        for (const char* name : {"with/inner", "without", "hiddenonly/.git"})
            std::filesystem::create_directories(disk / name);
        disk.Write("without/IBM.csv", "");
        FolderTreeView tree({{disk.Path().string(), "Local Disk", VolumeKind::Fixed}});
        tree.RestoreLastFolder(Folder(disk.Path()));
        const QModelIndex without = tree.IndexOfFolder(Folder(disk / "without"));
        const QModelIndex hiddenOnly = tree.IndexOfFolder(Folder(disk / "hiddenonly"));
        // QTRY_VERIFY waits, since the answer for each folder can arrive after it is listed.
        QTRY_VERIFY(!tree.Model().hasChildren(without));
        QTRY_VERIFY(!tree.Model().hasChildren(hiddenOnly));
        QVERIFY(tree.Model().hasChildren(tree.IndexOfFolder(Folder(disk / "with"))));
        // The volume's root item itself has subfolders to show.
        QVERIFY(tree.Model().hasChildren(tree.Model().index(0, 0)));
    }

    void VolumesComeAndGoButTheCurrentOneStays() {
        TempFolder disk;
        TempFolder stick;
        TempFolder card;
        const VolumeRoot root{disk.Path().string(), "Local Disk", VolumeKind::Fixed};
        const VolumeRoot stickRoot{stick.Path().string(), "Floppy Drive", VolumeKind::Removable};
        const VolumeRoot cardRoot{card.Path().string(), "Floppy Drive (card)", VolumeKind::Removable};
        // Starts with the disk and the stick, opens a folder on the stick, then refreshes with the
        // card in the stick's place.
        FolderTreeView tree({root, stickRoot});
        tree.RestoreLastFolder(Folder(stick.Path()));
        tree.RefreshVolumes({root, cardRoot});
        // The stick holds the current folder, so it stays until another folder is chosen.
        QCOMPARE(Children(tree, {}),
                 (QStringList{u"Local Disk"_s, u"Floppy Drive"_s, u"Floppy Drive (card)"_s}));
        // Choosing the disk leaves nothing on the stick current, so it drops out and the card
        // moves up to row 1.
        tree.SelectFolder(tree.Model().index(0, 0));
        QCOMPARE(Children(tree, {}), (QStringList{u"Local Disk"_s, u"Floppy Drive (card)"_s}));
        QCOMPARE(tree.IndexOfFolder(Folder(card.Path())), tree.Model().index(1, 0));
    }

    void APathOnNoVolumeOpensNothing() {
        TempFolder disk;
        TempFolder elsewhere;
        // The only volume is a "volume" subfolder of disk, and elsewhere lies outside it.
        FolderTreeView tree({{(disk / "volume").string(), "Local Disk", VolumeKind::Fixed}});
        QSignalSpy selected(&tree, &FolderTreeView::FolderSelected);
        // A path on no volume returns an empty string, emits nothing and leaves no current index.
        QCOMPARE(tree.RestoreLastFolder(Folder(elsewhere.Path())), QString());
        QCOMPARE(selected.count(), 0);
        QVERIFY(!tree.currentIndex().isValid());
    }
};

QTEST_MAIN(FolderTreeViewTest)
#include "foldertreeview_test.moc"
