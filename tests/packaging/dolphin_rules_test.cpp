// Which installed Dolphin service menu is offered for which selection, decided by the rules KIO
// (KFileItemActions) applies to service menus (Dolphin has no command-line reader of them, so the
// test applies them as KIO 5 does):
// - the types named in ServiceTypes, X-KDE-ServiceTypes (comma-separated) and MimeType
//   (semicolon-separated) must each take every selected item, and none of ExcludeServiceTypes
//   (comma-separated) may take any;
// - a type takes an item when it is the item's own type or "all/all", when it is "all/allfiles",
//   "allfiles" or "application/octet-stream" and the item is a file (not a folder), when the
//   item's type is a subclass of it, or when it ends in "/*" and the item's type has its group.
// The items' types come from GIO with the installed type database, as KIO's come from the same
// shared-mime-info database.
#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Installed.h"
#include "InstalledFileTypes.h"
#include "MenuSelection.h"

namespace varnok::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Split(const std::string& value, char separator) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(separator, start);
        if (end == std::string::npos) end = value.size();
        std::string item = value.substr(start, end - start);
        while (!item.empty() && item.front() == ' ') item.erase(0, 1);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (!item.empty()) items.push_back(item);
        start = end + 1;
    }
    return items;
}

std::string Entry(GKeyFile* file, const char* key) {
    gchar* value = g_key_file_get_string(file, "Desktop Entry", key, nullptr);
    std::string text = value != nullptr ? value : "";
    g_free(value);
    return text;
}

struct Item {
    std::string type;
    bool isFile;
};

bool TypeTakes(const std::string& wanted, const Item& item) {
    if (wanted == item.type || wanted == "all/all") return true;
    if (item.isFile && (wanted == "allfiles" || wanted == "all/allfiles" ||
                        wanted == "application/octet-stream")) {
        return true;
    }
    if (g_content_type_is_a(item.type.c_str(), wanted.c_str())) return true;
    if (wanted.size() > 2 && wanted.compare(wanted.size() - 2, 2, "/*") == 0) {
        return item.type.rfind(wanted.substr(0, wanted.size() - 1), 0) == 0;
    }
    return false;
}

bool AnyTakes(const std::vector<std::string>& types, const Item& item) {
    for (const std::string& type : types) {
        if (TypeTakes(type, item)) return true;
    }
    return false;
}

class DolphinRules : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(types_.Ready()); }

    // Whether Dolphin offers the installed service menu `name` for a selection of `paths`.
    bool Offered(const std::string& name, const std::vector<std::string>& paths) const {
        GKeyFile* menu = g_key_file_new();
        const std::string file = InstalledPrefix() + "/share/kio/servicemenus/" + name + ".desktop";
        EXPECT_TRUE(g_key_file_load_from_file(menu, file.c_str(), G_KEY_FILE_NONE, nullptr));
        std::vector<std::string> types = Split(Entry(menu, "ServiceTypes"), ',');
        for (const std::string& type : Split(Entry(menu, "X-KDE-ServiceTypes"), ','))
            types.push_back(type);
        for (const std::string& type : Split(Entry(menu, "MimeType"), ';')) types.push_back(type);
        const std::vector<std::string> excluded = Split(Entry(menu, "ExcludeServiceTypes"), ',');
        g_key_file_free(menu);
        if (types.empty() || paths.empty()) return false;
        for (const std::string& path : paths) {
            const Item item{types_.TypeOf(path), !fs::is_directory(path)};
            if (!AnyTakes(types, item) || AnyTakes(excluded, item)) return false;
        }
        return true;
    }

    InstalledFileTypes types_;
    TempDir files_;
};

TEST_F(DolphinRules, EachCommandIsOfferedExactlyForItsFiles) {
    const MenuCase cases[] = {
        {"varnok-scramble", {"movie.mkv"}, true},
        {"varnok-scramble", {"notes.txt", "이름 'q'"}, true},
        {"varnok-scramble", {"movie.mkv.vnv"}, false},
        {"varnok-scramble", {"MOVIE.MKV.VnV"}, false},
        {"varnok-scramble", {"a.mkv", "b.mkv.vnv"}, false},
        {"varnok-scramble", {"folder/"}, false},
        {"varnok-restore", {"movie.mkv.vnv"}, true},
        {"varnok-restore", {"이름 'q'.VNV", "b.vnv"}, true},
        {"varnok-restore", {"movie.mkv"}, false},
        {"varnok-restore", {"a.vnv", "b.mkv"}, false},
        {"varnok-restore", {"folder.vnv/"}, false},
    };
    for (const MenuCase& c : cases) {
        const std::vector<std::string> paths = MakeSelection(files_, c.names);
        EXPECT_EQ(Offered(c.command, paths), c.offered) << c.command << " / " << c.names[0];
    }
}

}  // namespace
}  // namespace varnok::test
