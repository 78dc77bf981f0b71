// File names that break careless command lines: each must reach varnok as one argument, byte
// for byte.
#pragma once

#include <string>
#include <vector>

namespace varnok::test {

inline const std::vector<std::string>& HardNames() {
    static const std::vector<std::string> names = {
        "plain.mkv",
        "with  two spaces.mkv",
        "it's \"quoted\".mkv",
        "-leading-dash.mkv",
        "--help",
        "한글 파일 이름.mkv",
        "back\\slash \\\\ and \\\".mkv",
        "$(touch pwned) `touch pwned` ${HOME} ;&|<>*?[a].mkv",
        "percent %f %F %U %u %% %20.mkv",
        "tab\there.mkv",
        "new\nline.mkv",
        " leading and trailing space ",
        "#hash ~tilde.mkv",
        "not utf-8 \xff\xfe.mkv",
    };
    return names;
}

}  // namespace varnok::test
