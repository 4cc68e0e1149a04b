/*
 * Qt versions of the backup interfaces. The runner shows a busy progress dialog while the work
 * runs on its own thread, and a local event loop keeps the window painting.
 */
#include "QtBackupUi.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressDialog>

#include <atomic>
#include <thread>

#include <pthread.h>

namespace orx::player {

bool QtFolderChooser::ChooseFolder(const std::string &title, const std::string &start, std::string *folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(m_parent, QString::fromStdString(title),
                                                             QString::fromStdString(start), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return false;
    *folder = chosen.toStdString();
    return true;
}

void QtMessageSink::ShowMessage(const std::string &text)
{
    QMessageBox::information(m_parent, m_caption, QString::fromStdString(text));
}

bool QtWorkRunner::Run(const std::string &text, const std::function<bool()> &work)
{
    // A range of 0 to 0 makes the dialog a busy indicator. It appears only if the work lasts over
    // 400 ms.
    QProgressDialog progress(QString::fromStdString(text), QString(), 0, 0, m_parent);
    progress.setWindowTitle(m_caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr); // a copy in the library cannot be stopped
    progress.setMinimumDuration(400);
    progress.setValue(0);
    QEventLoop loop;
    std::atomic<bool> result{false};
    // The quit is queued to this thread, so it takes effect once the loop runs.
    std::thread worker([&] {
        pthread_setname_np(pthread_self(), "orx-backup");
        result = work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // User input is excluded so no other action can start during the copy. The join follows
    // because the quit is queued only after work has returned.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return result;
}

} // namespace orx::player
