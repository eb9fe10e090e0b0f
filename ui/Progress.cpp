#include "Progress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>

namespace Linksmere {

std::function<bool()> CancelAtStart;

namespace {

// The progress box's steps: a work's own counts may be far larger than a bar's range.
constexpr int Steps = 1000;
// How often the box looks at the work's progress.
constexpr int LookEveryMs = 50;
// A work done sooner shows no box at all.
constexpr int ShowAfterMs = 300;

enum class Stage
{
    Running,
    Cancelled,
    Finishing, // past the last report: writing, no longer to be stopped
};

} // namespace

bool RunWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const Data::ProgressReport&)>& work)
{
    std::atomic<Stage> stage{Stage::Running};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    const Data::ProgressReport report = [&](qint64 d, qint64 t) {
        done = d;
        total = t;
        if (d < t)
            return stage.load() != Stage::Cancelled;
        Stage running = Stage::Running;
        return stage.compare_exchange_strong(running, Stage::Finishing) ||
               running == Stage::Finishing;
    };

    QProgressDialog box(label, QCoreApplication::translate("Export", "Cancel"), 0, Steps, parent);
    box.setWindowTitle(QStringLiteral("Linksmere"));
    box.setWindowModality(Qt::WindowModal);
    box.setAutoReset(false);
    box.setAutoClose(false);
    box.setMinimumDuration(ShowAfterMs);
    box.setValue(0);
    QObject::connect(&box, &QProgressDialog::canceled, [&] {
        Stage running = Stage::Running;
        stage.compare_exchange_strong(running, Stage::Cancelled);
    });

    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(report);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer look;
    bool cancelShown = true;
    QObject::connect(&look, &QTimer::timeout, [&] {
        const qint64 t = total;
        if (t > 0)
            box.setValue(static_cast<int>(std::min<qint64>(done, t) * Steps / t));
        if (cancelShown && stage.load() == Stage::Finishing) {
            // The files are being written: there is nothing left to cancel.
            if (QPushButton* cancel = box.findChild<QPushButton*>())
                cancel->setEnabled(false);
            cancelShown = false;
        }
    });
    if (CancelAtStart && CancelAtStart())
        stage = Stage::Cancelled;
    look.start(LookEveryMs);
    thread->start();
    loop.exec();
    thread->wait();
    look.stop();
    box.reset();
    if (failure)
        std::rethrow_exception(failure);
    return stage.load() != Stage::Cancelled;
}

} // namespace Linksmere
