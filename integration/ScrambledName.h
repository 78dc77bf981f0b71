#pragma once

#include <string>

namespace varnok::integration {

// Whether the file's name ends in ".vnv" in any letter case, as Varnok names what it scrambled.
// Such a file is offered a restore and never a scramble; every other file the other way round.
bool IsScrambledName(const std::string& path);

}  // namespace varnok::integration
