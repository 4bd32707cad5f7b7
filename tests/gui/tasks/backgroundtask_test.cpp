// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tasks/backgroundtask.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace tessaly;

namespace {

// Compares the calling thread with the application object's thread, which runs the test's event
// loop. The lambdas below use it to record where each callback actually ran.
bool OnTheWindowThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

// Every test waits for Finished through QSignalSpy::wait, which runs the event loop while it
// waits. That loop is what lets the window-thread callbacks, such as the done callback, be
// delivered at all.
class BackgroundTaskTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The work returns 42 on its own thread and the done callback receives it on the window
    // thread. While the first run is still going, a second Start returns false.
    void workRunsBesideTheWindowAndItsOutcomeComesBack() {
        BackgroundTask task;
        QSignalSpy finished(&task, &BackgroundTask::Finished);
        bool workOnWindow = true;
        bool doneOnWindow = false;
        int outcome = 0;
        QVERIFY(task.Start<int>(
            [&workOnWindow](TaskContext&) {
                workOnWindow = OnTheWindowThread();
                return 42;
            },
            [&](int result) {
                doneOnWindow = OnTheWindowThread();
                outcome = result;
            }));
        QVERIFY(task.IsRunning());
        QVERIFY(!task.Start([](TaskContext&) {})); // one run at a time
        // Waits up to five seconds with the event loop running. The checks after it expect the
        // done callback to have run by the time Finished arrives.
        QVERIFY(finished.wait(5000));
        QVERIFY(!workOnWindow);
        QVERIFY(doneOnWindow);
        QCOMPARE(outcome, 42);
        QVERIFY(!task.IsRunning());
        QVERIFY(!task.IsCancelled());
    }

    // Questions and changes reach the window's thread in the order the work makes them, and the
    // work waits for each answer.
    void questionsAndChangesRunOnTheWindowThreadInOrder() {
        BackgroundTask task;
        QSignalSpy finished(&task, &BackgroundTask::Finished);
        std::string order;
        bool allOnWindow = true;
        int answer = 0;
        task.Start([&](TaskContext& context) {
            context.Post([&] {
                allOnWindow = allOnWindow && OnTheWindowThread();
                order += 'a';
            });
            // Ask blocks the work until the window thread returns 7. The -1 is the fallback that
            // the next test shows coming back when the task goes away. Because 'c' is posted only
            // after Ask returns, the order can only be "abc".
            answer = context.Ask(
                [&] {
                    allOnWindow = allOnWindow && OnTheWindowThread();
                    order += 'b';
                    return 7;
                },
                -1);
            context.Post([&] { order += 'c'; });
        });
        QVERIFY(finished.wait(5000));
        QCOMPARE(order, std::string("abc"));
        QVERIFY(allOnWindow);
        QCOMPARE(answer, 7);
    }

    // A task that goes away while its work waits for an answer gives the work the fallback, waits
    // for it to return and runs nothing of it on the window's thread afterwards.
    void goingAwayAnswersWaitingQuestionsAndWaitsForTheWork() {
        // These are shared with the work by value and are atomic because the work writes them on
        // its own thread while the test thread reads them.
        auto answer = std::make_shared<std::atomic<int>>(0);
        auto asked = std::make_shared<std::atomic<bool>>(false);
        auto returned = std::make_shared<std::atomic<bool>>(false);
        bool doneRan = false;
        bool questionRan = false;
        {
            // The end of this block destroys the task while its work is blocked in Ask. Right
            // afterwards, returned must be true and answer must be -1.
            BackgroundTask task;
            task.Start(
                [answer, asked, returned, &questionRan](TaskContext& context) {
                    asked->store(true);
                    answer->store(context.Ask(
                        [&questionRan] {
                            questionRan = true;
                            return 1;
                        },
                        -1));
                    // Work that looks at the cancel ends soon after it.
                    while (!context.Cancelled())
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    returned->store(true);
                },
                [&doneRan] { doneRan = true; });
            // Spins until the work has marked that it is about to ask, so the task is destroyed
            // with the question outstanding rather than before it.
            while (!asked->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QVERIFY(returned->load());
        QCOMPARE(answer->load(), -1);
        // Delivers anything still queued for the window thread. Both flags staying false shows
        // that neither the question nor the done callback was left to run after the task was gone.
        QCoreApplication::processEvents();
        QVERIFY(!questionRan);
        QVERIFY(!doneRan);
    }

    void cancelReachesTheWorkAndStopDropsItsOutcome() {
        BackgroundTask task;
        QSignalSpy finished(&task, &BackgroundTask::Finished);
        const auto untilCancelled = [](TaskContext& context) {
            while (!context.Cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        task.Start(untilCancelled);
        // Cancel sets the flag that CancelFlag exposes. The work polls it and returns, Finished
        // still arrives, and IsCancelled reports the run as cancelled.
        task.Cancel();
        QVERIFY(task.CancelFlag().load());
        QVERIFY(finished.wait(5000));
        QVERIFY(task.IsCancelled());

        bool doneRan = false;
        task.Start(untilCancelled, [&doneRan] { doneRan = true; });
        QVERIFY(!task.IsCancelled()); // each run starts afresh
        // Stop returns with the task no longer running. After 20 ms of event processing the done
        // callback has not run, and Finished still counts only the first run.
        task.Stop();
        QVERIFY(!task.IsRunning());
        QTest::qWait(20);
        QVERIFY(!doneRan);
        QCOMPARE(finished.count(), 1);
    }

    // However often the work reports, one refresh waits at a time and the last figures arrive.
    void progressComesCoalescedWithTheLatestFigures() {
        BackgroundTask task;
        QSignalSpy progressed(&task, &BackgroundTask::Progressed);
        QSignalSpy finished(&task, &BackgroundTask::Finished);
        // With 200000 reports, a signal count below that proves coalescing. The last signal must
        // carry both arguments, done and total, equal to kReports.
        constexpr qint64 kReports = 200000;
        task.Start([](TaskContext& context) {
            for (qint64 done = 1; done <= kReports; ++done)
                context.Report(done, kReports);
        });
        QVERIFY(finished.wait(10000));
        QVERIFY(!progressed.isEmpty());
        QCOMPARE_LT(progressed.count(), kReports);
        QCOMPARE(progressed.last().at(0).toLongLong(), kReports);
        QCOMPARE(progressed.last().at(1).toLongLong(), kReports);
    }
};

QTEST_MAIN(BackgroundTaskTest)
#include "backgroundtask_test.moc"
