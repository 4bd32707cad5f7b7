// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/folderhealing.h"
#include "core/net/httpsession.h"
#include "gui/dialogs/healthfindingsmodel.h"
#include "gui/tasks/backgroundtask.h"

#include <QDialog>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace tessaly {

class Profile;

// Tools > Check Library: checks the histories of one folder beside the window, with progress and
// Cancel, and lists what it found in a table that sorts by any column and filters as one types.
// Enter or a double-click opens the security of a finding.
// The quote sources Heal asks, made on the healing's thread; the transport outlives them.
struct HealingSources {
    std::unique_ptr<HttpTransport> transport;
    std::unique_ptr<QuoteSource> source;
    std::unique_ptr<QuoteSource> fallback;
};
// Makes the sources; a request under way is given up when `cancel` is set.
using MakeHealingSources = std::function<HealingSources(const std::atomic<bool>& cancel)>;

class CheckLibraryDialog final : public QDialog {
    Q_OBJECT
public:
    // Opens the data file named like this, to look at the finding's dates.
    using OpenFinding = std::function<void(const std::string& fileName, std::chrono::year_month_day first,
                                           std::chrono::year_month_day last)>;

    // Heal asks the sources `sources` makes (without them there is no Heal). The health journal,
    // and the counts the securities list shows, are kept in `programFolder`; nothing is kept when it
    // is empty.
    CheckLibraryDialog(std::filesystem::path folder, OpenFinding open, MakeHealingSources sources = {},
                       std::filesystem::path programFolder = {}, Profile* profile = nullptr,
                       QWidget* parent = nullptr);
    ~CheckLibraryDialog() override;

    // Starts a check of the folder; false while one runs.
    bool StartCheck();
    bool IsChecking() const { return task_.IsRunning(); }

    QTableView* Table() const { return table_; }
    QLineEdit* FilterEdit() const { return filter_; }
    QLabel* Summary() const { return summary_; }
    QPushButton* CheckAgainButton() const { return again_; }
    QPushButton* HealButton() const { return heal_; }
    QPushButton* ConfirmButton() const { return confirm_; }
    // What the last Heal or Confirm did, one line each.
    QString LastChanges() const { return changes_; }
    const HealthFindingsModel& Findings() const { return model_; }

Q_SIGNALS:
    // A check has ended and its findings are shown.
    void Checked();
    // A Heal or Confirm has ended; the findings are checked again after it.
    void Changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowResults(const std::vector<SecurityHealth>& results, bool cancelled);
    void OpenCurrent();
    // The selected findings by security; only holes when `holesOnly`.
    std::vector<SecurityHealth> Selected(bool holesOnly) const;
    void UpdateButtons();
    void Heal();
    void Confirm();
    void ShowChanges(const QString& changes);

    std::filesystem::path folder_;
    OpenFinding open_;
    MakeHealingSources sources_;
    std::filesystem::path programFolder_;
    std::filesystem::path journal_;
    Profile* profile_;
    HealthFindingsModel model_;
    QSortFilterProxyModel* sorted_;
    QTableView* table_;
    QLineEdit* filter_;
    QLabel* summary_;
    QPushButton* again_;
    QPushButton* heal_;
    QPushButton* confirm_;
    QString changes_;
    BackgroundTask task_;
    bool started_ = false;
};

} // namespace tessaly
