// The crash model the crash tests lean on (CrashStates.h), on a job of a few hand-made steps:
// a name change reaches the disk for sure only with a sync of its folder, and a file's writes
// only with a sync of the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CrashStates.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

using Type = FileEvent::Type;

uint64_t IdOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

// What each name state of a crash point leaves in the folder: file names with their bytes.
std::set<std::map<std::string, Bytes>> StatesAt(const CrashStates& states, size_t point,
                                                const std::string& folder) {
    std::set<std::map<std::string, Bytes>> found;
    for (size_t names = 0; names < states.NameStates(point); ++names) {
        states.Materialize(point, names, 1.0, 0, folder);
        found.insert(Snapshot(folder));
    }
    return found;
}

class CrashModel : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "a", before);
        id = IdOf(dir / "a");
    }
    CrashStates States(std::vector<FileEvent> events) const {
        return CrashStates({{"a", id, &before}}, std::move(events));
    }
    FileEvent Create(const std::string& name, uint64_t file) const {
        return {.type = Type::Create, .file = file, .name = dir / name};
    }
    FileEvent Write(uint64_t file, const Bytes& data) const {
        return {.type = Type::Write, .file = file, .offset = 0, .data = data};
    }
    FileEvent Sync(uint64_t file) const { return {.type = Type::Sync, .file = file}; }
    FileEvent Move(const std::string& from, const std::string& to) const {
        return {.type = Type::Move, .name = dir / from, .target = dir / to};
    }
    FileEvent SyncFolder() const { return {.type = Type::SyncFolder, .name = dir.path() + "/"}; }

    TempDir dir{MemoryFolder()};
    const Bytes before = RandomBytes(1000, 1);
    const Bytes written = RandomBytes(1000, 2);
    uint64_t id = 0;
};

TEST_F(CrashModel, ACreateAndAMoveWithoutAFolderSyncMayBeLost) {
    // A new file "n", written and synced, then moved to "m"; the folder is not synced.
    constexpr uint64_t kNew = 1u << 30;
    const CrashStates states =
        States({Create("n", kNew), Write(kNew, written), Sync(kNew), Move("n", "m")});
    const std::set<std::map<std::string, Bytes>> found =
        StatesAt(states, states.Points() - 1, dir.path());
    // Nothing of the names may have reached the disk, the creation alone, or both changes; the
    // move never without the creation before it.
    const std::map<std::string, Bytes> none = {{"a", before}};
    const std::map<std::string, Bytes> created = {{"a", before}, {"n", written}};
    const std::map<std::string, Bytes> moved = {{"a", before}, {"m", written}};
    EXPECT_EQ(found, (std::set{none, created, moved}));
}

TEST_F(CrashModel, AFolderSyncMakesTheMoveDurable) {
    const CrashStates states = States({Move("a", "b"), SyncFolder(), Move("b", "c")});
    // Before the sync the move of "a" may or may not be on the disk; after it, it is.
    EXPECT_EQ(StatesAt(states, 1, dir.path()),
              (std::set<std::map<std::string, Bytes>>{{{"a", before}}, {{"b", before}}}));
    EXPECT_EQ(StatesAt(states, 2, dir.path()),
              (std::set<std::map<std::string, Bytes>>{{{"b", before}}}));
    EXPECT_EQ(StatesAt(states, 3, dir.path()),
              (std::set<std::map<std::string, Bytes>>{{{"b", before}}, {{"c", before}}}));
}

TEST_F(CrashModel, AFileSyncDoesNothingForItsNameAndWritesNeedIt) {
    // The file's write after its sync may be lost; a write before a sync is kept, and the sync
    // of the file does not make its move durable.
    const Bytes later = RandomBytes(1000, 3);
    const CrashStates states =
        States({Write(id, written), Sync(id), Move("a", "b"), Sync(id), Write(id, later)});
    const size_t last = states.Points() - 1;
    std::set<std::string> names;
    for (size_t state = 0; state < states.NameStates(last); ++state) {
        states.Materialize(last, state, 0.0, 0, dir.path());
        const std::map<std::string, Bytes> found = Snapshot(dir.path());
        ASSERT_EQ(found.size(), 1u);
        names.insert(found.begin()->first);
        EXPECT_EQ(found.begin()->second, written) << found.begin()->first;
    }
    EXPECT_EQ(names, (std::set<std::string>{"a", "b"}));
    states.Materialize(last, 0, 1.0, 0, dir.path());
    EXPECT_EQ(Snapshot(dir.path()).begin()->second, later);
}

}  // namespace
}  // namespace varnok::test
