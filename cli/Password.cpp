#include "Password.h"

#include <fstream>
#include <iostream>

#include "JobRecords.h"
#include "Text.h"

namespace varnok::cli {

bool PasswordFromText(std::istream& in, std::u16string& password, std::string& error) {
    std::string line;
    char c;
    // Bounded: a password has at most 63 code units, so anything this long is refused anyway.
    constexpr size_t kLongestLine = 4 * kPasswordField;
    while (in.get(c) && c != '\n' && c != '\r') {
        if (line.size() == kLongestLine) break;
        line.push_back(c);
    }
    if (!Utf8ToUtf16(line, password)) {
        password.clear();
        error = "the password is not valid UTF-8 text";
        return false;
    }
    if (password.size() >= kPasswordField || line.size() == kLongestLine) {
        password.clear();
        error = "the password is longer than 63 UTF-16 code units";
        return false;
    }
    if (password.find(u'\0') != std::u16string::npos) {
        password.clear();
        error = "the password contains a NUL character";
        return false;
    }
    return true;
}

bool ReadPasswordFile(const std::string& path, std::u16string& password, std::string& error) {
    if (path == "-") return PasswordFromText(std::cin, password, error);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the password file '" + path + "'";
        return false;
    }
    return PasswordFromText(file, password, error);
}

}  // namespace varnok::cli
