// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/style/compositor.h"

#include <QGuiApplication>

#ifdef TESSALY_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

#include <string>
#endif

namespace tessaly {

namespace {

#ifdef TESSALY_HAVE_X11
bool X11CompositorRuns() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    // The selection's name ends in the screen number, so the default screen 0 gives _NET_WM_CM_S0;
    // XInternAtom is passed False so the atom is created if it does not exist yet.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    return selection != None && XGetSelectionOwner(display, selection) != None;
}
#endif

} // namespace

// Returns false before the application object exists. On xcb built without X11 support there is no
// way to ask, so no compositor is assumed.
bool DesktopComposites() {
    if (!qGuiApp)
        return false;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
#ifdef TESSALY_HAVE_X11
        return X11CompositorRuns();
#else
        return false;
#endif
    }
    return true;
}

} // namespace tessaly
