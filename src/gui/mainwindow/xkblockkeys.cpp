// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/xkblockkeys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>

namespace tessaly {

namespace {

// Looks an indicator up by its atom name; with only_if_exists set to True, XInternAtom returns 0
// for a name the server has never interned, so an unknown indicator gives no value rather than a
// state of off.
std::optional<bool> NamedIndicator(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == 0)
        return std::nullopt;
    int index = 0;
    int on = 0;
    if (!XkbGetNamedIndicator(display, atom, &index, &on, nullptr, nullptr))
        return std::nullopt;
    return on != 0;
}

} // namespace

std::optional<LockKeyStates> XkbLockKeys() {
    // nativeInterface returns null when the platform is not X11, and qGuiApp is null before the
    // application object exists; either way the result is empty.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    // Each key is looked up on its own, so an indicator the server lacks leaves only that state
    // empty.
    return LockKeyStates{NamedIndicator(display, "Caps Lock"), NamedIndicator(display, "Num Lock"),
                         NamedIndicator(display, "Scroll Lock")};
}

} // namespace tessaly
