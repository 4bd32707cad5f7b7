// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QToolBar>

#include <vector>

class QMenu;
class QToolButton;

namespace tessaly {

// The program's dockable toolbar: flat buttons with labels under the actions' large images,
// drop-down arrows, and a double-bar gripper while it is docked.
class ExtendedToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr QSize kImageSize{34, 32};
    // Distance of the gripper from the bar's edges, thickness of a bar, distance between the bars.
    static constexpr int kGripperInset = 3;
    static constexpr int kGripperBar = 3;
    static constexpr int kGripperStep = 5;

    explicit ExtendedToolBar(const QString& title, QWidget* parent = nullptr);

    // Gives the button of `action` a drop-down arrow that opens `menu` below it.
    void AddDropDown(QAction* action, QMenu* menu);

    // The size of a button without a drop-down arrow.
    QSize ButtonSize() const;
    int WidestTextButton() const { return widestTextButton_; }
    int TextHeight() const { return textHeight_; }
    int DropDownArrowWidth() const { return dropDownArrowWidth_; }
    // Whether the gripper is shown: only while the bar is docked.
    bool HasGripper() const;
    QToolButton* ButtonFor(QAction* action) const;

protected:
    void actionEvent(QActionEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Measures the labels and sets every button's size.
    void ApplySizes();
    void DrawGripper(QPainter& painter) const;

    int widestTextButton_ = 0;
    int textHeight_ = 0;
    int dropDownArrowWidth_ = 0;
    std::vector<QAction*> dropDowns_;
};

} // namespace tessaly
