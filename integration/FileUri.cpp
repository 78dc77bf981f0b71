/*
 * Turns a file URI into a path in two stages: the scheme and an optional host are stripped first,
 * then the rest is decoded byte by byte in a single pass. The scheme and the host share one
 * case-blind prefix test. A failed check returns at once, so the output may hold a partly decoded
 * path.
 */
#include "FileUri.h"

namespace varnok::integration {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool LocalPathFromFileUri(std::string_view uri, std::string& path) {
    if (!StartsWithNoCase(uri, "file:")) return false;
    std::string_view rest = uri.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return false;
        const std::string_view host = rest.substr(0, slash);
        // The length test keeps out a longer host that merely begins with localhost.
        const bool local =
            host.empty() || (host.size() == 9 && StartsWithNoCase(host, "localhost"));
        if (!local) return false;
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/') return false;

    path.clear();
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '?' || c == '#') return false;
        if (c != '%') {
            path.push_back(c);
            continue;
        }
        // Both digits must exist: in "/%4" the '%' is at 1, and 1 + 2 reaches the size 3.
        if (i + 2 >= rest.size()) return false;
        const int high = HexValue(rest[i + 1]);
        const int low = HexValue(rest[i + 2]);
        if (high < 0 || low < 0) return false;
        const char byte = static_cast<char>(high * 16 + low);
        // Tested after decoding, since only then is %2F (2 * 16 + 15 = 47) seen to be '/'.
        if (byte == '\0' || byte == '/') return false;
        path.push_back(byte);
        i += 2;
    }
    return true;
}

}  // namespace varnok::integration
