// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/dialogs/healthfindingsmodel.h"
#include "gui/tasks/backgroundtask.h"

#include <QDialog>

#include <chrono>
#include <filesystem>
#include <functional>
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
class CheckLibraryDialog final : public QDialog {
    Q_OBJECT
public:
    // Opens the data file named like this, to look at the finding's dates.
    using OpenFinding = std::function<void(const std::string& fileName, std::chrono::year_month_day first,
                                           std::chrono::year_month_day last)>;

    CheckLibraryDialog(std::filesystem::path folder, OpenFinding open, Profile* profile = nullptr,
                       QWidget* parent = nullptr);
    ~CheckLibraryDialog() override;

    // Starts a check of the folder; false while one runs.
    bool StartCheck();
    bool IsChecking() const { return task_.IsRunning(); }

    QTableView* Table() const { return table_; }
    QLineEdit* FilterEdit() const { return filter_; }
    QLabel* Summary() const { return summary_; }
    QPushButton* CheckAgainButton() const { return again_; }
    const HealthFindingsModel& Findings() const { return model_; }

Q_SIGNALS:
    // A check has ended and its findings are shown.
    void Checked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowResults(const std::vector<SecurityHealth>& results, bool cancelled);
    void OpenCurrent();

    std::filesystem::path folder_;
    OpenFinding open_;
    Profile* profile_;
    HealthFindingsModel model_;
    QSortFilterProxyModel* sorted_;
    QTableView* table_;
    QLineEdit* filter_;
    QLabel* summary_;
    QPushButton* again_;
    BackgroundTask task_;
    bool started_ = false;
};

} // namespace tessaly
