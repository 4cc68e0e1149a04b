/*
 * Builds the lock path from the given folder, else from the runtime location, else from the temp
 * folder. A single non-blocking attempt takes the lock, which the QLockFile keeps until this
 * object is destroyed.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace orx::player {

SingleInstance::SingleInstance(const QString &folder)
{
    QString dir = folder;
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    m_path = QDir(dir).filePath(QStringLiteral("ORX_Player.lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // only a dead owner makes it stale
}

bool SingleInstance::Acquire()
{
    return m_lock->tryLock(0);
}

} // namespace orx::player
