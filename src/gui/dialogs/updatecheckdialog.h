// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/net/httpsession.h"
#include "core/sources/productupdates.h"
#include "gui/tasks/backgroundtask.h"

#include <QDialog>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessaly {

// Tools > Check for product updates: asks the maker's server whether a newer version exists and
// offers the product page and the offered version's release page (never a program to install). The
// request runs beside the window, which keeps painting and shows that it is busy until the answer
// is in; closing the dialog meanwhile gives the request up at once.
class UpdateCheckDialog final : public QDialog {
    Q_OBJECT
public:
    // How the check pauses before it retries a time-out.
    using RetryPause = std::function<void(std::chrono::milliseconds)>;

    // `makerHost` is the base address of the maker's server; errors go to `messages` with the
    // caption "Tessaly Error". `retryPause` runs on the check's own thread; without one it sleeps.
    UpdateCheckDialog(std::string makerHost, MessageBoxes& messages, std::shared_ptr<HttpTransport> transport,
                      QWidget* parent = nullptr, RetryPause retryPause = {});

    bool IsBusy() const { return busy_; }
    // The user closed the dialog before the answer came.
    bool WasCancelled() const { return cancelled_; }
    QString Text() const;
    QPushButton& DetailsButton() { return *details_; }
    QPushButton& DownloadButton() { return *download_; }
    // What hands an address to the browser; OpenLink unless a test sets another.
    void SetAddressOpener(std::function<void(const QString&)> opener) { opener_ = std::move(opener); }

    void reject() override;

Q_SIGNALS:
    // The check has ended: answered, failed or cancelled.
    void CheckFinished();

private:
    void StartCheck();
    void ShowResult(const UpdateCheckResult& result);
    void OpenAndClose(const std::string& address);

    std::string makerHost_;
    MessageBoxes& messages_;
    std::shared_ptr<HttpTransport> transport_;
    RetryPause retryPause_;
    std::function<void(const QString&)> opener_;
    std::string releasePage_;
    bool busy_ = false;
    bool cancelled_ = false;
    QLabel* text_;
    QProgressBar* busyBar_;
    QPushButton* details_;
    QPushButton* download_;
    // The request; going away with the dialog, it gives the request up and waits for it to end.
    BackgroundTask check_;
};

} // namespace tessaly
