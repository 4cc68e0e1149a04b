// Only one player runs per user: a lock file "ORX_Player.lock" in the user's
// runtime folder, held for the life of this object. A lock left by a player
// that died is taken over.
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace orx::player {

class SingleInstance {
public:
    // `folder` empty: the runtime folder ($XDG_RUNTIME_DIR, else the temp folder).
    explicit SingleInstance(const QString &folder = QString());
    // False when another player holds the lock.
    bool Acquire();
    QString LockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace orx::player
