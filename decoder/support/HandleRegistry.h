// The set of objects the library handed out as opaque handles. A pointer that is
// not in the set (never issued, or already closed) finds nothing, so every
// export treats it like a null handle, and closing twice is harmless.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

namespace ql {

template <class T>
class HandleRegistry {
public:
    // Takes ownership and returns the pointer handed to the caller. release, when
    // given, destroys the object once its last reference is gone.
    T *Add(std::unique_ptr<T> object, void (*release)(T *) = nullptr)
    {
        T *raw = object.get();
        if (!raw)
            return nullptr;
        std::shared_ptr<T> shared = release ? std::shared_ptr<T>(object.release(), release)
                                            : std::shared_ptr<T>(std::move(object));
        std::lock_guard<std::mutex> guard(m_lock);
        m_mapLive.emplace(raw, std::move(shared));
        return raw;
    }

    // The live object, kept alive for the caller while it uses it; null when unknown.
    std::shared_ptr<T> Find(const void *handle) const
    {
        if (!handle)
            return nullptr;
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_mapLive.find(handle);
        return it == m_mapLive.end() ? nullptr : it->second;
    }

    // Takes the object out of the set; the caller's reference is the last one
    // unless another call still uses it. Null when unknown or already removed.
    std::shared_ptr<T> Remove(const void *handle)
    {
        if (!handle)
            return nullptr;
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_mapLive.find(handle);
        if (it == m_mapLive.end())
            return nullptr;
        std::shared_ptr<T> object = std::move(it->second);
        m_mapLive.erase(it);
        return object;
    }

    // Takes out any one object (used to close what is left at unload); null when empty.
    std::shared_ptr<T> RemoveAny()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_mapLive.empty())
            return nullptr;
        auto it = m_mapLive.begin();
        std::shared_ptr<T> object = std::move(it->second);
        m_mapLive.erase(it);
        return object;
    }

    size_t Count() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_mapLive.size();
    }

private:
    mutable std::mutex m_lock;
    // guarded by m_lock
    std::unordered_map<const void *, std::shared_ptr<T>> m_mapLive;
};

} // namespace ql
