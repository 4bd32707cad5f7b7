// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/base/profile.h"
#include "core/convert/conversion.h"
#include "gui/dialogs/conversionsummarydialog.h"
#include "gui/tasks/backgroundtask.h"

#include <QObject>

#include <filesystem>
#include <memory>

class QWidget;

namespace tessaly {

// One conversion run of a conversion dialog, beside the window: a progress window with Cancel over
// the dialog, the question before an output replaces a library's data file asked on the window's
// thread through `messages`, and at the end the summary of what was converted, skipped and noted,
// with a button that opens the output folder.
class ConversionRun final : public QObject {
    Q_OBJECT
public:
    // The progress window keeps its place in `profile` when one is given.
    ConversionRun(QWidget& owner, MessageBoxes& messages, Profile* profile = nullptr);

    // Converts `symbols` into `target`, laid out as `shape` says; false while an earlier run goes on.
    bool Start(std::unique_ptr<Conversion> conversion, SymbolList symbols,
               const std::filesystem::path& target, OutputShape shape = OutputShape::FilePerSecurity);
    bool IsRunning() const { return task_.IsRunning(); }

Q_SIGNALS:
    // The run has ended and its summary was closed; `wroteAny` when at least one security was
    // written.
    void Finished(bool wroteAny);

private:
    void ShowSummary(const ConversionReport& report, const std::filesystem::path& target, OutputShape shape);

    QWidget& owner_;
    MessageBoxes& messages_;
    Profile* profile_;
    BackgroundTask task_;
};

} // namespace tessaly
