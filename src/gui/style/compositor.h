// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessaly {

// Whether the desktop blends translucent windows over what lies behind them, so a drawn shadow
// shows as a shadow. On X11 that takes a running compositing manager (the owner of the screen's
// _NET_WM_CM_S selection); without one the translucent parts of a window show black. Wayland
// always composes, and the offscreen platform keeps the translucency in its images.
bool DesktopComposites();

} // namespace tessaly
