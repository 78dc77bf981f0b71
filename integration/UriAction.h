#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace varnok::integration {

// varnok-uri SWITCH URI...: runs "varnok SWITCH PATH" for the local path of each file:// URI, one
// after another, waiting for each (file managers that hand out URIs, such as Nemo, call it).
// varnok-uri --offers SWITCH URI...: runs nothing; tells whether a menu offers the command for
// these files: exit status 0 when every URI names a local file that the switch belongs to
// (/decrypt for names ending in .vnv in any case, /encrypt for all others), 1 otherwise. Nemo
// asks it before showing an action (a condition "exec COMMAND"), having no rule of its own that
// leaves one extension out.
// `runVarnok` starts varnok with the switch and one path and returns whether it could be run.
// Returns the exit status: 0 when varnok ran for every URI (or, with --offers, the command is
// offered), 1 when any URI named no local file or varnok could not be started (or the command is
// not offered), 2 for a usage error.
using VarnokRunner = bool (*)(const std::string& switchArg, const std::string& path,
                              std::FILE* err);
int RunUriAction(const std::vector<std::string>& args, VarnokRunner runVarnok, std::FILE* err);

// Starts `varnok SWITCH PATH` found through PATH and waits for it.
bool RunVarnokFromPath(const std::string& switchArg, const std::string& path, std::FILE* err);

}  // namespace varnok::integration
