#include "CrashStates.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>

namespace varnok::test {

namespace {

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void CrashStates::Materialize(size_t point, double keep, uint32_t seed,
                              const std::string& folder) const {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    const auto survives = [&] { return keep >= 1.0 || (keep > 0.0 && coin(random) < keep); };

    // What reached the disk, file by file: whole events up to the file's last sync, then the
    // units of later writes that did; and the file's size, which a crash leaves as it stood
    // after one of the size changes since that sync (the file system keeps them in order).
    struct Reached {
        const FileEvent* event;
        uint64_t from;
        uint64_t to;
    };
    std::map<uint64_t, std::vector<Reached>> reached;
    std::map<uint64_t, std::vector<const FileEvent*>> pending;
    std::map<uint64_t, uint64_t> sizes;
    std::map<std::string, uint64_t> names;
    std::vector<const FileEvent*> pendingNames;
    for (const InitialFile& file : initial_) {
        names[file.name] = file.id;
        sizes[file.id] = file.bytes->size();
    }
    const auto resized = [](uint64_t size, const FileEvent& event) {
        return event.type == FileEvent::Type::Truncate
                   ? event.offset
                   : std::max<uint64_t>(size, event.offset + event.data.size());
    };
    const auto rename = [&](const FileEvent& event) {
        const std::string from = BaseName(event.name);
        if (event.type == FileEvent::Type::Create) {
            names[from] = event.file;
        } else if (event.type == FileEvent::Type::Remove) {
            names.erase(from);
        } else if (const auto found = names.find(from); found != names.end()) {
            names[BaseName(event.target)] = found->second;
            names.erase(found);
        }
    };
    // A random first part of `count` things that were not synced.
    const auto firstPart = [&](size_t count) {
        if (keep >= 1.0) return count;
        if (keep <= 0.0) return size_t{0};
        return std::uniform_int_distribution<size_t>(0, count)(random);
    };
    for (size_t i = 0; i < point && i < events_.size(); ++i) {
        const FileEvent& event = events_[i];
        switch (event.type) {
            case FileEvent::Type::Write:
            case FileEvent::Type::Truncate: pending[event.file].push_back(&event); break;
            case FileEvent::Type::Sync:
                for (const FileEvent* done : pending[event.file]) {
                    reached[event.file].push_back(
                        {done, done->offset, done->offset + done->data.size()});
                    sizes[event.file] = resized(sizes[event.file], *done);
                }
                pending[event.file].clear();
                break;
            case FileEvent::Type::Create:
            case FileEvent::Type::Move:
            case FileEvent::Type::Remove: pendingNames.push_back(&event); break;
            case FileEvent::Type::SyncFolder:
                for (const FileEvent* done : pendingNames) rename(*done);
                pendingNames.clear();
                break;
        }
    }
    const size_t namesKept = firstPart(pendingNames.size());
    for (size_t i = 0; i < namesKept; ++i) rename(*pendingNames[i]);
    for (auto& [id, events] : pending) {
        const size_t sizesKept = firstPart(events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            const FileEvent* event = events[i];
            if (i < sizesKept) sizes[id] = resized(sizes[id], *event);
            if (event->type == FileEvent::Type::Truncate) continue;
            const uint64_t end = event->offset + event->data.size();
            for (uint64_t at = event->offset; at < end;) {
                const uint64_t unitEnd = std::min(end, (at / 512 + 1) * 512);
                if (survives()) reached[id].push_back({event, at, unitEnd});
                at = unitEnd;
            }
        }
    }

    // The folder: the files from before by their identity, everything else goes.
    std::map<uint64_t, std::string> current;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = dir ? readdir(dir) : nullptr) {
        const std::string path = folder + "/" + entry->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        current[static_cast<uint64_t>(st.st_ino)] = path;
    }
    if (dir) closedir(dir);
    const auto initialFile = [&](uint64_t id) {
        return std::find_if(initial_.begin(), initial_.end(),
                            [id](const InitialFile& file) { return file.id == id; });
    };
    for (const auto& [id, path] : current) {
        if (initialFile(id) == initial_.end()) unlink(path.c_str());
    }
    for (const auto& [name, id] : names) {
        const std::string path = folder + "/" + name;
        const auto initial = initialFile(id);
        if (initial != initial_.end()) {
            if (current[id] != path) ::rename(current[id].c_str(), path.c_str());
            WriteInPlace(path, *initial->bytes);
        } else {
            WriteInPlace(path, Bytes());
        }
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        for (const Reached& part : reached[id]) {
            const FileEvent& event = *part.event;
            if (event.type == FileEvent::Type::Truncate) {
                if (ftruncate(fd, static_cast<off_t>(event.offset)) != 0) break;
                continue;
            }
            const size_t count = static_cast<size_t>(part.to - part.from);
            if (pwrite(fd, event.data.data() + (part.from - event.offset), count,
                       static_cast<off_t>(part.from)) != static_cast<ssize_t>(count)) {
                break;
            }
        }
        if (ftruncate(fd, static_cast<off_t>(sizes[id])) != 0) sizes[id] = 0;
        close(fd);
    }
}

}  // namespace varnok::test
