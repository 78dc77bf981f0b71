// The two outside judges of varnok-cli's printed paths: the word `ls` prints for a name, and the
// text bash makes of a word.
#pragma once

#include <string>
#include <vector>

namespace varnok::test {

// What `ls -d --quoting-style=shell-escape` prints for each of `names` (existing files, relative
// to `folder`), in order, under the C.UTF-8 locale: one word per name.
std::vector<std::string> LsWords(const std::string& folder, const std::vector<std::string>& names);

// The arguments bash makes of `words` when it reads them as a command line, run in `folder`
// (printf '%s\0' WORD...): a word that reads back as one name gives exactly that name.
std::vector<std::string> BashReadBack(const std::vector<std::string>& words,
                                      const std::string& folder = "/");

// Whether bash reads `word` back as exactly `name`.
bool ReadsBackAs(const std::string& word, const std::string& name);

// The name as a C string literal would write it, for failure messages.
std::string Visible(const std::string& name);

}  // namespace varnok::test
