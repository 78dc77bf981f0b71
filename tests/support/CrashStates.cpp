#include "CrashStates.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <set>
#include <stdexcept>

#include "job/Naming.h"

namespace varnok::test {

namespace {

using Type = FileEvent::Type;

bool ChangesAName(const FileEvent& event) {
    return event.type == Type::Create || event.type == Type::Move || event.type == Type::Remove;
}

// The recorded path of the folder a name change was made in, or of the folder synced.
std::string FolderOf(const FileEvent& event) {
    if (event.type == Type::SyncFolder) return event.name;
    const auto slash = event.name.rfind('/');
    return slash == std::string::npos ? std::string() : event.name.substr(0, slash + 1);
}

bool Touches(const FileEvent& change, const std::string& name) {
    return change.name == name || (change.type == Type::Move && change.target == name);
}

bool ShareAName(const FileEvent& a, const FileEvent& b) {
    return Touches(b, a.name) || (a.type == Type::Move && Touches(b, a.target));
}

// The sets of one folder's unsynced changes (bit i: change i) that can be on the disk after a
// crash: those that hold, with each change, every earlier change of the same names.
std::vector<uint64_t> DurableSets(const std::vector<const FileEvent*>& changes) {
    // A job makes a handful of changes between two syncs of a folder; the sets of many more
    // would take too long to try.
    constexpr size_t kMostChanges = 16;
    if (changes.size() > kMostChanges) {
        throw std::length_error("more unsynced name changes in one folder than can be tried");
    }
    std::vector<uint64_t> sets;
    for (uint64_t set = 0; set < (uint64_t{1} << changes.size()); ++set) {
        bool whole = true;
        for (size_t later = 0; later < changes.size() && whole; ++later) {
            if (!(set >> later & 1)) continue;
            for (size_t earlier = 0; earlier < later && whole; ++earlier) {
                whole = (set >> earlier & 1) || !ShareAName(*changes[earlier], *changes[later]);
            }
        }
        if (whole) sets.push_back(set);
    }
    return sets;
}

}  // namespace

CrashStates::NameChanges CrashStates::NameChangesBefore(size_t point) const {
    NameChanges changes;
    for (size_t i = 0; i < point && i < events_.size(); ++i) {
        const FileEvent& event = events_[i];
        if (ChangesAName(event)) {
            changes.unsynced[FolderOf(event)].push_back(&event);
        } else if (event.type == Type::SyncFolder) {
            std::vector<const FileEvent*>& done = changes.unsynced[FolderOf(event)];
            changes.synced.insert(changes.synced.end(), done.begin(), done.end());
            done.clear();
        }
    }
    return changes;
}

size_t CrashStates::NameStates(size_t point) const {
    size_t states = 1;
    for (const auto& [folder, changes] : NameChangesBefore(point).unsynced) {
        states *= DurableSets(changes).size();
    }
    return states;
}

void CrashStates::Materialize(size_t point, size_t nameState, double keep, uint32_t seed,
                              const std::string& root) const {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    const auto survives = [&] { return keep >= 1.0 || (keep > 0.0 && coin(random) < keep); };

    // The names on the disk (relative to root) and the files they stand for.
    const std::string prefix = root + "/";
    const auto relative = [&](const std::string& path) {
        if (path.compare(0, prefix.size(), prefix) != 0) {
            throw std::invalid_argument("a name outside the folder the states are rebuilt in: " +
                                        path);
        }
        return path.substr(prefix.size());
    };
    std::map<std::string, uint64_t> names;
    for (const InitialFile& file : initial_) names[file.name] = file.id;
    const auto change = [&](const FileEvent& event) {
        const std::string from = relative(event.name);
        if (event.type == Type::Create) {
            names[from] = event.file;
        } else if (event.type == Type::Remove) {
            names.erase(from);
        } else if (const auto found = names.find(from); found != names.end()) {
            names[relative(event.target)] = found->second;
            names.erase(found);
        }
    };
    const NameChanges changes = NameChangesBefore(point);
    for (const FileEvent* done : changes.synced) change(*done);
    // The name state, as a number with one digit for each folder: its durable set.
    size_t state = nameState;
    for (const auto& [folder, unsynced] : changes.unsynced) {
        const std::vector<uint64_t> sets = DurableSets(unsynced);
        const uint64_t set = sets[state % sets.size()];
        state /= sets.size();
        for (size_t i = 0; i < unsynced.size(); ++i) {
            if (set >> i & 1) change(*unsynced[i]);
        }
    }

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
    for (const InitialFile& file : initial_) sizes[file.id] = file.bytes->size();
    const auto resized = [](uint64_t size, const FileEvent& event) {
        return event.type == Type::Truncate
                   ? event.offset
                   : std::max<uint64_t>(size, event.offset + event.data.size());
    };
    for (size_t i = 0; i < point && i < events_.size(); ++i) {
        const FileEvent& event = events_[i];
        if (event.type == Type::Write || event.type == Type::Truncate) {
            pending[event.file].push_back(&event);
        } else if (event.type == Type::Sync) {
            for (const FileEvent* done : pending[event.file]) {
                reached[event.file].push_back(
                    {done, done->offset, done->offset + done->data.size()});
                sizes[event.file] = resized(sizes[event.file], *done);
            }
            pending[event.file].clear();
        }
    }
    // A random first part of `count` size changes that were not synced.
    const auto firstPart = [&](size_t count) {
        if (keep >= 1.0) return count;
        if (keep <= 0.0) return size_t{0};
        return std::uniform_int_distribution<size_t>(0, count)(random);
    };
    for (auto& [id, events] : pending) {
        const size_t sizesKept = firstPart(events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            const FileEvent* event = events[i];
            if (i < sizesKept) sizes[id] = resized(sizes[id], *event);
            if (event->type == Type::Truncate) continue;
            const uint64_t end = event->offset + event->data.size();
            for (uint64_t at = event->offset; at < end;) {
                const uint64_t unitEnd = std::min(end, (at / 512 + 1) * 512);
                if (survives()) reached[id].push_back({event, at, unitEnd});
                at = unitEnd;
            }
        }
    }

    // The folders: the files from before by their identity, everything else goes. Every
    // folder the job named something in is cleared, whether or not the crash point has names
    // there.
    std::set<std::string> folders = {""};  // each ending in '/', but root itself
    for (const FileEvent& event : events_) {
        if (ChangesAName(event)) folders.insert(relative(FolderOf(event)));
    }
    std::map<uint64_t, std::string> current;
    for (const std::string& folder : folders) {
        DIR* dir = opendir((prefix + folder).c_str());
        while (const dirent* entry = dir ? readdir(dir) : nullptr) {
            const std::string path = prefix + folder + entry->d_name;
            struct stat st;
            if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            current[static_cast<uint64_t>(st.st_ino)] = path;
        }
        if (dir) closedir(dir);
    }
    const auto initialFile = [&](uint64_t id) {
        return std::find_if(initial_.begin(), initial_.end(),
                            [id](const InitialFile& file) { return file.id == id; });
    };
    for (const auto& [id, path] : current) {
        if (initialFile(id) == initial_.end()) unlink(path.c_str());
    }
    // Each file is put together in memory and written whole: a crash leaves many scattered
    // units of a write, and writing each on its own would take most of a test's time. The
    // buffer is kept, as memory touched for the first time is slow to come by.
    static thread_local Bytes image;
    for (const auto& [name, id] : names) {
        const std::string path = prefix + name;
        const auto initial = initialFile(id);
        if (initial != initial_.end()) {
            if (current[id] != path) ::rename(current[id].c_str(), path.c_str());
            // A file from before that nothing of the job reached is as it was.
            if (reached[id].empty() && sizes[id] == initial->bytes->size()) {
                WriteInPlace(path, *initial->bytes);
                continue;
            }
            image.assign(initial->bytes->begin(), initial->bytes->end());
        } else {
            image.clear();
        }
        for (const Reached& part : reached[id]) {
            const FileEvent& event = *part.event;
            if (event.type == Type::Truncate) {
                image.resize(event.offset);
                continue;
            }
            if (image.size() < part.to) image.resize(part.to);
            std::copy(event.data.begin() + static_cast<std::ptrdiff_t>(part.from - event.offset),
                      event.data.begin() + static_cast<std::ptrdiff_t>(part.to - event.offset),
                      image.begin() + static_cast<std::ptrdiff_t>(part.from));
        }
        image.resize(sizes[id]);
        WriteInPlace(path, image);
    }
}

}  // namespace varnok::test
