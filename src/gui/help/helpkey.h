// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace tessaly {

class HelpFile;

// Opens the help page of the widget that has the keyboard focus when F1 is pressed, in any window
// of the program, modal dialogs included. The main window installs one for the whole application.
class HelpKey final : public QObject {
    Q_OBJECT
public:
    explicit HelpKey(const HelpFile& help, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const HelpFile& help_;
};

} // namespace tessaly
