#include "work/OpenRetries.h"

namespace varnok {

FileHandle OpenWithRetries(CEncDec& engine, EncDecWork& work, const std::u16string& name,
                           platform::Access access) {
    return Retried(engine, [&] {
        return work.files->OpenExisting(work.folder, name, access, platform::Sharing::ReadOnly);
    });
}

}  // namespace varnok
