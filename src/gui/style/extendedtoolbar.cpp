// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/style/extendedtoolbar.h"

#include <QActionEvent>
#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <algorithm>

namespace tessaly {

namespace {

// Gives the toolbar's gripper its room while docked and none while floating; the toolbar paints
// the gripper itself.
class ExtendedToolBarStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // While the gripper shows, the handle extent is 3 + 5 + 3 = 11 pixels. While floating it
        // is 0, so the layout keeps no room for a gripper.
        if (metric == PM_ToolBarHandleExtent) {
            if (const auto* bar = qobject_cast<const ExtendedToolBar*>(widget))
                return bar->HasGripper() ? ExtendedToolBar::kGripperInset + ExtendedToolBar::kGripperStep +
                                               ExtendedToolBar::kGripperBar
                                         : 0;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // The bar paints its own gripper in paintEvent, so the base style's handle would otherwise
        // be drawn a second time.
        if (element == PE_IndicatorToolBarHandle && qobject_cast<const ExtendedToolBar*>(widget))
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// Unwraps any proxies to find the application's plain style by name and creates a fresh instance
// of it. A QProxyStyle takes ownership of its base style, so the application's own style object
// cannot be handed over. Fusion is used when no name is found or the factory fails.
QStyle* BaseStyle() {
    QStyle* plain = QApplication::style();
    while (auto* proxy = qobject_cast<QProxyStyle*>(plain))
        plain = proxy->baseStyle();
    const QString name = plain ? plain->name() : QString();
    QStyle* style = name.isEmpty() ? nullptr : QStyleFactory::create(name);
    return style ? style : QStyleFactory::create(QStringLiteral("Fusion"));
}

// A raised frame one pixel wide: light at the top and left, shadow at the bottom and right.
void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& light, const QColor& shadow) {
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), light);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), light);
    // The shadow lines are painted after the light ones, so the bottom-left and top-right corner
    // pixels take the shadow colour.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), shadow);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), shadow);
}

} // namespace

ExtendedToolBar::ExtendedToolBar(const QString& title, QWidget* parent)
    : QToolBar(title, parent) {
    // setStyle does not take ownership, so the style is parented to the bar and is deleted with
    // it.
    auto* style = new ExtendedToolBarStyle(BaseStyle());
    style->setParent(this);
    setStyle(style);
    setMovable(true);
    setFloatable(true);
    setAllowedAreas(Qt::AllToolBarAreas);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(kImageSize);
    // Qt's button for the buttons that do not fit has no text of its own to be read out by.
    if (auto* more = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More buttons"));
    connect(this, &QToolBar::topLevelChanged, this, [this] {
        // The gripper's room comes and goes with docking.
        if (layout())
            layout()->invalidate();
        // updateGeometry tells the dock area that the size hint changed; update repaints, since
        // the gripper appears or disappears.
        updateGeometry();
        update();
    });
}

void ExtendedToolBar::AddDropDown(QAction* action, QMenu* menu) {
    // Acts only when the action already has a button on this bar, so the action must be added
    // before it is given a drop-down. dropDowns_ holds each action at most once.
    QToolButton* button = ButtonFor(action);
    if (!button)
        return;
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    if (std::find(dropDowns_.begin(), dropDowns_.end(), action) == dropDowns_.end())
        dropDowns_.push_back(action);
    ApplySizes();
}

QSize ExtendedToolBar::ButtonSize() const {
    // The width is at least 34 + 8 = 42, and the height is 32 + 7 + the text height. A 60-pixel
    // label at a text height of 15 gives 68 by 54.
    return QSize(std::max(kImageSize.width() + 8, widestTextButton_), kImageSize.height() + 7 + textHeight_);
}

bool ExtendedToolBar::HasGripper() const {
    // A bar whose parent is not a QMainWindow has no dock area to be dragged between, so it gets
    // no gripper.
    return isMovable() && !isFloating() && qobject_cast<QMainWindow*>(parentWidget()) != nullptr;
}

QToolButton* ExtendedToolBar::ButtonFor(QAction* action) const {
    return action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
}

void ExtendedToolBar::ApplySizes() {
    const QFontMetrics metrics = fontMetrics();
    // When no button has a label, textHeight_ stays 0 and every button comes out 42 by 39.
    widestTextButton_ = 0;
    textHeight_ = 0;
    for (QAction* action : actions()) {
        if (action->isSeparator() || !ButtonFor(action) || action->iconText().isEmpty())
            continue;
        const int textWidth = metrics.horizontalAdvance(action->iconText());
        // The wider of the label and the image, plus 8 pixels.
        widestTextButton_ = std::max(widestTextButton_, std::max(kImageSize.width(), textWidth) + 8);
        textHeight_ = metrics.height();
    }
    const QSize size = ButtonSize();
    dropDownArrowWidth_ = 0;
    for (QAction* action : actions()) {
        QToolButton* button = ButtonFor(action);
        if (!button)
            continue;
        QSize buttonSize = size;
        if (button->popupMode() == QToolButton::MenuButtonPopup) {
            // Every drop-down button is widened by the same arrow width; dropDownArrowWidth_ keeps
            // the value from the last such button, or 0 when there is none.
            dropDownArrowWidth_ = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
            buttonSize.rwidth() += dropDownArrowWidth_;
        }
        // Unchanged buttons are skipped, so a call that changes nothing resizes no button.
        if (button->size() != buttonSize || button->minimumSize() != buttonSize)
            button->setFixedSize(buttonSize);
    }
}

void ExtendedToolBar::actionEvent(QActionEvent* event) {
    // The base class runs first, so the button for a newly added action exists before ButtonFor
    // looks it up.
    QToolBar::actionEvent(event);
    QAction* action = event->action();
    if (event->type() == QEvent::ActionAdded) {
        // A changed label changes the buttons' sizes.
        connect(action, &QAction::changed, this, &ExtendedToolBar::ApplySizes);
        // The buttons carry no tool tips; the status bar shows the command's prompt instead.
        if (QToolButton* button = ButtonFor(action))
            button->installEventFilter(this);
    } else if (event->type() == QEvent::ActionRemoved) {
        // Removes every connection from the action to this bar, including the one to ApplySizes
        // made when the action was added.
        disconnect(action, nullptr, this, nullptr);
        std::erase(dropDowns_, action);
    } else {
        // Other action events, such as ActionChanged, need no resizing here; the changed signal
        // already triggers ApplySizes.
        return;
    }
    ApplySizes();
}

bool ExtendedToolBar::eventFilter(QObject* watched, QEvent* event) {
    // Only the buttons this bar filters are affected: their tool tip events are swallowed, and
    // everything else goes on to QToolBar.
    if (event->type() == QEvent::ToolTip && qobject_cast<QToolButton*>(watched))
        return true;
    return QToolBar::eventFilter(watched, event);
}

void ExtendedToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // The raised frame is drawn only while the bar is a window of its own, that is, while it
    // floats.
    if (isWindow())
        Draw3dRect(painter, rect(), palette().color(QPalette::Light), palette().color(QPalette::Shadow));
    if (HasGripper())
        DrawGripper(painter);
}

void ExtendedToolBar::DrawGripper(QPainter& painter) const {
    const QRect inside = rect().adjusted(kGripperInset, kGripperInset, -kGripperInset, -kGripperInset);
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    // The two bars sit kGripperStep apart inside the inset: on a horizontal bar they are 3 pixels
    // wide at x = 3 and x = 8, running the full height less 6.
    for (int bar = 0; bar < 2; ++bar) {
        const QRect rect =
            orientation() == Qt::Horizontal
                ? QRect(inside.left() + bar * kGripperStep, inside.top(), kGripperBar, inside.height())
                : QRect(inside.left(), inside.top() + bar * kGripperStep, inside.width(), kGripperBar);
        Draw3dRect(painter, rect, light, shadow);
    }
}

void ExtendedToolBar::mouseDoubleClickEvent(QMouseEvent* event) {
    auto* window = qobject_cast<QMainWindow*>(parentWidget());
    if (isFloating() && window) {
        // A floating bar has no gripper to drag it by: a double click docks it again.
        window->addToolBar(Qt::TopToolBarArea, this);
        show();
        return;
    }
    // Other double clicks, and those on a bar without a main window, go to QToolBar.
    QToolBar::mouseDoubleClickEvent(event);
}

} // namespace tessaly
