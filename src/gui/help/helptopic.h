// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace tessaly {

class HelpFile;

// Names the help page of a window, a dialog or a pane ("settings.htm"). F1 and the Help buttons
// open the page of the widget they were pressed in, or of the nearest widget around it with one.
void SetHelpTopic(QWidget* widget, const QString& topic);
// The topic of `widget` or of the nearest of its parents that has one; empty when none has.
QString HelpTopicOf(const QWidget* widget);
// Shows the help page of `widget` (see HelpTopicOf), the contents when it has none.
void ShowHelpOf(const HelpFile& help, QWidget* widget);

} // namespace tessaly
