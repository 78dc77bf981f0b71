// Opens that a busy file may refuse for a moment (another program holding its lock): a few
// attempts, 100 ms apart, before the job gives up.
#pragma once

#include <string>

#include "platform/FileService.h"
#include "work/JobRecords.h"

namespace varnok {

inline constexpr int kOpenAttempts = 3;

// Up to kOpenAttempts attempts of `open`, each failure followed by the 100 ms wait (the last
// one too); `failed` hears the system error code of each failure.
template <typename Open, typename Failed>
FileHandle Attempted(Open open, Failed failed) {
    for (int attempt = 1;; ++attempt) {
        FileHandle handle = open();
        if (handle.IsOpen()) return handle;
        failed(platform::LastError());
        platform::WaitBeforeRetry();
        if (attempt == kOpenAttempts) return handle;
    }
}

// Attempted, each failure's code left in the engine's lastError.
template <typename Open>
FileHandle Retried(CEncDec& engine, Open open) {
    return Attempted(open, [&](int code) { engine.lastError = static_cast<uint32_t>(code); });
}

// Opens an existing file of the job's folder (work.folder) granting others read sharing, with
// Retried's attempts.
FileHandle OpenWithRetries(CEncDec& engine, EncDecWork& work, const std::u16string& name,
                           platform::Access access);

}  // namespace varnok
