// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QMenu>
#include <QStringList>
#include <QWidget>

namespace tessaly::test {

namespace accessiblenames {

// The roles a user acts on. A widget with one of them is a control even when it never takes the
// keyboard focus, as a toolbar's buttons and the menu bar do.
inline bool IsControlRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTabList:
    case QAccessible::MenuBar:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// Qt's own inner parts of a control (named "qt_...", such as a spin box's line edit or a scroll
// area's scroll bars) are announced as part of the control. A button of Qt's own, such as the
// toolbar's button for the commands that do not fit, is a control of its own all the same.
inline bool IsInnerPart(const QWidget& widget, const QWidget& root) {
    if (qobject_cast<const QAbstractButton*>(&widget) &&
        widget.objectName().startsWith(QStringLiteral("qt_")))
        return false;
    for (const QWidget* part = &widget; part && part != &root; part = part->parentWidget()) {
        if (part->objectName().startsWith(QStringLiteral("qt_")))
            return true;
    }
    return false;
}

inline QString Describe(const QWidget& widget) {
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget.metaObject()->className()),
                                       widget.objectName());
}

// The items of a menu that a screen reader would read out without a name.
inline void AddUnnamedItems(const QMenu& menu, QStringList& unnamed) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QMenu*>(&menu));
    for (int i = 0; accessible && i < accessible->childCount(); ++i) {
        QAccessibleInterface* item = accessible->child(i);
        if (item && item->role() != QAccessible::Separator &&
            item->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 item %2").arg(Describe(menu)).arg(i);
    }
}

} // namespace accessiblenames

// The controls inside `root` that a screen reader would announce without a name, each as its
// class and object name. A control is a widget that takes the keyboard focus or that the
// accessibility tree offers as something to act on (a button, an edit, a list, a tab bar, the menu
// bar, a link); the name is the one the accessibility tree gives, so a label's buddy counts as
// named. The items of the window's menus and the drop-down lists of its combo boxes, which the
// accessibility tree shows inside their combo box, are looked at too; other windows are left out.
inline QStringList UnnamedControls(const QWidget& root) {
    using namespace accessiblenames;
    QStringList unnamed;
    if (auto* menu = qobject_cast<const QMenu*>(&root))
        AddUnnamedItems(*menu, unnamed);
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            AddUnnamedItems(*menu, unnamed);
            continue;
        }
        if (widget->window() != root.window() || IsInnerPart(*widget, root))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (widget->focusPolicy() == Qt::NoFocus && (!accessible || !IsControlRole(accessible->role())))
            continue;
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << Describe(*widget);
        if (auto* combo = qobject_cast<QComboBox*>(widget);
            combo && combo->view()->accessibleName().isEmpty())
            unnamed << Describe(*widget) + QStringLiteral(" drop-down list");
    }
    return unnamed;
}

// The child of `parent` of type Widget whose accessible name is `accessibleName`, as a test finds
// the control a user would; nullptr when there is none.
template <typename Widget>
Widget* Named(const QWidget& parent, const QString& accessibleName) {
    for (Widget* widget : parent.findChildren<Widget*>()) {
        if (widget->accessibleName() == accessibleName)
            return widget;
    }
    return nullptr;
}

} // namespace tessaly::test
