// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/conversionrun.h"

#include "gui/dialogs/conversiondialogparts.h"
#include "gui/dialogs/progresswindow.h"

#include <QCoreApplication>

namespace tessaly {

namespace {

// The conversion as the run sees it from its thread: progress and cancel through the task, the
// overwrite question on the window's thread.
class TaskConversionObserver final : public ConversionObserver {
public:
    // Both references must outlive the observer, which lives for a single Convert call on the
    // task's thread.
    TaskConversionObserver(TaskContext& context, MessageBoxes& messages)
        : context_(context)
        , messages_(messages) {}

    void Report(std::int64_t done, std::int64_t total) override { context_.Report(done, total); }
    bool Cancelled() const override { return context_.Cancelled(); }
    bool MayOverwriteDataFile(const std::filesystem::path& dataFile) override {
        // The path is copied into the question, so the question does not depend on the caller's
        // reference. The message boxes are reached by reference and must outlive the run.
        return context_.Ask(
            [&messages = messages_, dataFile] { return AskToOverwriteDataFile(messages, dataFile); }, false);
    }

private:
    TaskContext& context_;
    MessageBoxes& messages_;
};

} // namespace

ConversionRun::ConversionRun(QWidget& owner, MessageBoxes& messages, Profile* profile)
    : owner_(owner)
    , messages_(messages)
    , profile_(profile) {
    task_.SetWorkName(tr("A conversion"));
}

bool ConversionRun::Start(std::unique_ptr<Conversion> conversion, SymbolList symbols,
                          const std::filesystem::path& target, OutputShape shape) {
    // A second Start while a run goes on is refused before any window is made, so no stray
    // progress window appears.
    if (task_.IsRunning())
        return false;
    // The progress window is a child of the owner and follows the task. It is deleted in the
    // completion below, not left for the owner to delete.
    auto* progress =
        new ProgressWindow(&owner_, QCoreApplication::translate("tessaly", "Converting ..."), profile_);
    progress->Follow(task_);
    // The conversion moves into a shared pointer, so the work lambda that captures it stays
    // copyable and keeps it alive as long as the lambda lives.
    std::shared_ptr<Conversion> shared = std::move(conversion);
    return task_.Start<ConversionReport>(
        [shared, symbols = std::move(symbols), target, &messages = messages_](TaskContext& context) {
            TaskConversionObserver observer(context, messages);
            return shared->Convert(symbols, target, observer);
        },
        [this, progress, target, shape](const ConversionReport& report) {
            delete progress;
            ShowSummary(report, target, shape);
            // wroteAny is false when nothing was converted, for example when a run is cancelled
            // before its first security.
            Q_EMIT Finished(report.converted > 0);
        });
}

void ConversionRun::ShowSummary(const ConversionReport& report, const std::filesystem::path& target,
                                OutputShape shape) {
    // exec runs a local event loop until the summary closes; the dialog lives on this stack as a
    // child of the owner.
    ConversionSummaryDialog summary(report, target, shape, &owner_);
    summary.exec();
}

} // namespace tessaly
